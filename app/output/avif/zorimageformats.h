#pragma once

// The program's own image formats (AVIF), set up once at start-up before
// any image is read or written.

#include <QString>

class ZorImageFormats
{
public:
    // Puts the program's plug-in folder first in the library paths, so its
    // AVIF handler answers before a system one. True when the folder exists.
    static bool Initialize(const QString &folder = PluginFolder());
    static bool IsAvifSupported();
    // Where the plug-in folder is looked for: beside the program in a build
    // tree, lib/zorbel/plugins when installed.
    static QString PluginFolder();
};
