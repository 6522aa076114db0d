#pragma once

// A hot key that registers any sequence except those the test refuses.

#include <zorglobalshortcut.h>

#include <QSet>

class FakeGlobalShortcut : public ZorGlobalShortcut
{
public:
    using ZorGlobalShortcut::ZorGlobalShortcut;

    QKeySequence shortcut() const override { return m_sequence; }
    bool setShortcut(const QKeySequence &sequence) override
    {
        ++setCalls;
        m_sequence = sequence;
        m_valid = !sequence.isEmpty() && !refused.contains(sequence.toString(QKeySequence::PortableText));
        return m_valid;
    }
    bool isValid() const override { return m_valid; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        emit enabledChanged();
    }

    QSet<QString> refused;
    int setCalls = 0;

private:
    QKeySequence m_sequence;
    bool m_valid = false;
    bool m_enabled = true;
};
