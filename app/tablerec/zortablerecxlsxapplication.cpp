// GIO's headers use "signals" as a member name, which Qt's keyword macro
// (already defined by the precompiled headers) would rewrite.
#undef signals
#include <gio/gio.h>

#include "zortablerecxlsxapplication.h"

#include "zorlazylibrary.h"

// GIO and GObject are loaded with the first look-up (cmake/ZorLazyLink.cmake).
extern "C" {
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gobject_2);
extern ZorLazyLibrary ZOR_LAZY_LIBRARY(gio_2);
}

QString ZorTableRecDefaultXlsxApplicationName()
{
    // Only a button's label: without GIO it names no program, as when none is set.
    if (!zorLoadLazyLibraries({&ZOR_LAZY_LIBRARY(gobject_2), &ZOR_LAZY_LIBRARY(gio_2)}, nullptr))
        return QString();
    gchar *type = g_content_type_from_mime_type("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    GAppInfo *info = g_app_info_get_default_for_type(type ? type : "", FALSE);
    g_free(type);
    if (!info)
        return QString();
    QString name = QString::fromUtf8(g_app_info_get_display_name(info)).trimmed();
    if (name.isEmpty())
        name = QString::fromUtf8(g_app_info_get_name(info)).trimmed();
    g_object_unref(info);
    return name;
}
