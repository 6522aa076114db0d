#pragma once

// QSettings decodes INI values of the forms "@Variant(...)" and
// "@DateTime(...)" with Qt's own variant reader as soon as it parses the
// file, and that reader trusts every count. These helpers find such values
// the way QSettings does (its line splitting and unescaping) so the local
// store can drop the ones the bounded reader refuses before QSettings sees
// them.

#include <QByteArray>

// Removes the lines whose value QSettings would decode with Qt's variant
// reader and the bounded reader refuses; returns how many went.
int zorDropUnreadableIniValues(QByteArray &data);
