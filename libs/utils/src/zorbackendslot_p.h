#pragma once

// Where a platform back end of this library is registered. A caller takes a
// copy, so a call in progress keeps its back end while another is set.

#include <memory>
#include <mutex>

template <class Backend>
class ZorBackendSlot
{
public:
    std::shared_ptr<Backend> get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_backend;
    }
    void set(std::shared_ptr<Backend> backend)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_backend = std::move(backend);
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Backend> m_backend;
};
