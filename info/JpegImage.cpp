#include "info/JpegImage.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <vector>

namespace info {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to the decoder instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

// Warnings (premature end of data, corrupt entropy data) are counted by the library in
// num_warnings; nothing goes to stderr.
void OutputMessage(j_common_ptr) {}

// Owns one libjpeg decompressor; the destructor releases all of its memory, also after a
// fatal error.
class Decompressor {
  public:
    Decompressor() {
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = ErrorExit;
        errors_.pub.output_message = OutputMessage;
    }
    ~Decompressor() {
        if (created_) jpeg_destroy_decompress(&cinfo_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Decodes into pixels (RGB, three bytes per pixel). Only trivially destructible
    // objects live in this frame between setjmp and the last libjpeg call, so the jump
    // skips no destructor.
    bool decode(const unsigned char* data, unsigned long size, std::vector<unsigned char>& pixels) {
        if (setjmp(errors_.jump)) return false;
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        jpeg_mem_src(&cinfo_, data, size);
        if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK) return false;
        if (cinfo_.image_width == 0 || cinfo_.image_height == 0 ||
            cinfo_.image_width > kMaxJpegSide || cinfo_.image_height > kMaxJpegSide)
            return false;
        cinfo_.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo_);
        if (cinfo_.output_components != 3) return false;
        width_ = static_cast<int>(cinfo_.output_width);
        height_ = static_cast<int>(cinfo_.output_height);
        pixels.assign(static_cast<size_t>(width_) * height_ * 3, 0);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo_.output_scanline) * width_ * 3;
            jpeg_read_scanlines(&cinfo_, &row, 1);
        }
        jpeg_finish_decompress(&cinfo_);
        // Cut-off or garbled data is patched up by the library with a warning; such a
        // picture is not the one that was stored, so it is not shown.
        return errors_.pub.num_warnings == 0;
    }

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    jpeg_decompress_struct cinfo_{};
    ErrorManager errors_{};
    bool created_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
    if (data.isEmpty()) return {};
    std::vector<unsigned char> pixels;
    Decompressor decompressor;
    if (!decompressor.decode(reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long>(data.size()), pixels))
        return {};
    const int width = decompressor.width();
    const int height = decompressor.height();
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * width * 3, width * 3,
                    image.scanLine(y));
    return image;
}

}  // namespace info
