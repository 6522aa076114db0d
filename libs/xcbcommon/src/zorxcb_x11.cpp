#include "zorxcb_x11.h"

#include <cstring>

ZorXcbConnection::ZorXcbConnection(const char *display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    m_screen = it.rem ? it.data : nullptr;
}

ZorXcbConnection::~ZorXcbConnection()
{
    // Even a failed connection is an allocation that must be given back.
    if (m_connection)
        xcb_disconnect(m_connection);
}

QSize ZorXcbConnection::rootSizeNow() const
{
    if (!isValid() || !m_screen)
        return QSize();
    ZorXcbReply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_screen->root), nullptr));
    return root ? QSize(root->width, root->height) : QSize();
}

std::vector<xcb_atom_t> zorInternAtoms(xcb_connection_t *c, const std::vector<const char *> &names, bool onlyIfExists)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char *name : names)
        cookies.push_back(xcb_intern_atom(c, onlyIfExists, static_cast<uint16_t>(std::strlen(name)), name));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        ZorXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_atom_t zorInternAtom(xcb_connection_t *c, const char *name, bool onlyIfExists)
{
    return zorInternAtoms(c, {name}, onlyIfExists).front();
}

xcb_get_property_cookie_t zorRequestProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type, uint32_t maxLongs)
{
    return xcb_get_property(c, 0, window, property, type, 0, maxLongs);
}

std::optional<ZorXcbProperty> zorTakeProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t *error = nullptr;
    ZorXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    ZorXcbProperty result;
    result.type = reply->type;
    result.format = reply->format;
    const int length = xcb_get_property_value_length(reply.get());
    result.data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    return result;
}

QVector<uint32_t> zorCardinalsOf(const std::optional<ZorXcbProperty> &prop)
{
    QVector<uint32_t> values;
    if (!prop || prop->format != 32)
        return values;
    values.resize(prop->data.size() / 4);
    std::memcpy(values.data(), prop->data.constData(), size_t(values.size()) * 4);
    return values;
}

QString zorUtf8StringOf(const std::optional<ZorXcbProperty> &prop)
{
    if (!prop || prop->format != 8)
        return QString();
    QByteArray bytes = prop->data;
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

std::optional<ZorXcbProperty> zorGetProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type, uint32_t maxLongs)
{
    if (!c || window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    return zorTakeProperty(c, zorRequestProperty(c, window, property, type, maxLongs));
}

QVector<uint32_t> zorGetCardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    return zorCardinalsOf(zorGetProperty(c, window, property, type));
}

QString zorGetUtf8String(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    return zorUtf8StringOf(zorGetProperty(c, window, property));
}

bool zorXcbCheck(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    ZorXcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}
