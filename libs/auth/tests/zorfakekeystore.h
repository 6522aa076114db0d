#pragma once

// A key store whose answers a test scripts: it holds keys in memory and can
// be told to refuse reads, writes or removals with a given code. The state
// is shared, so a test keeps looking at it after handing the store over.

#include "zorsecurekeystore.h"

#include <QMap>

#include <memory>

struct ZorFakeKeyState {
    QMap<QString, QByteArray> keys;
    int readCode = SecureKeyStoreError::Ok; // Ok: answer from keys
    int writeCode = SecureKeyStoreError::Ok;
    int removeCode = SecureKeyStoreError::Ok;
    int reads = 0;
    int writes = 0;
    int removes = 0;
};

class ZorFakeKeyStore : public ZorSystemSecureKeyStore
{
public:
    explicit ZorFakeKeyStore(std::shared_ptr<ZorFakeKeyState> state) : m_state(std::move(state)) {}

    SecureKeyReadResult read(const QString &name) override
    {
        ++m_state->reads;
        if (m_state->readCode != SecureKeyStoreError::Ok)
            return {m_state->readCode, {}};
        if (!m_state->keys.contains(name))
            return {SecureKeyStoreError::NotFound, {}};
        return {SecureKeyStoreError::Ok, m_state->keys.value(name)};
    }
    int write(const QString &name, const QByteArray &key) override
    {
        ++m_state->writes;
        if (m_state->writeCode == SecureKeyStoreError::Ok)
            m_state->keys.insert(name, key);
        return m_state->writeCode;
    }
    int remove(const QString &name) override
    {
        ++m_state->removes;
        if (m_state->removeCode == SecureKeyStoreError::Ok)
            m_state->keys.remove(name);
        return m_state->removeCode;
    }

private:
    std::shared_ptr<ZorFakeKeyState> m_state;
};

inline std::unique_ptr<ZorSystemSecureKeyStore> makeFakeKeyStore(const std::shared_ptr<ZorFakeKeyState> &state)
{
    return std::make_unique<ZorFakeKeyStore>(state);
}
