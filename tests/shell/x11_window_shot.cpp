// Writes a PNG of an X11 window's top-left corner, as the X server shows it.
// Usage: x11_window_shot <window id> <file.png> <width> <height>
#include <xcb/xcb.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <window id> <file.png> <width> <height>\n", argv[0]);
        return 2;
    }
    // Base 0 lets the id come in decimal or, with a 0x prefix, in hex.
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    // The X server refuses a window that is not viewable, or a rectangle that reaches outside it;
    // the reply is then null.
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u);
    // xcb hands over a reply allocated with malloc, so free must release it, not delete.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(connection, cookie, nullptr),
                                                                       &std::free);
    // The rows below are read as four bytes per pixel, which suits depth 24 but not, say, 16.
    if (!reply || reply->depth != 24) {
        std::fprintf(stderr, "cannot read the window's pixels\n");
        xcb_disconnect(connection);
        return 1;
    }
    const uint8_t* data = xcb_get_image_data(reply.get());
    // QImage borrows these bytes, so reply must stay alive until the image is saved.
    const QImage image(data, width, height, width * 4, QImage::Format_RGB32);
    const bool saved = image.save(QString::fromLocal8Bit(argv[2]), "PNG");
    xcb_disconnect(connection);
    if (!saved) std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return saved ? 0 : 1;
}
