/*
 * Encodes a QImage into a JPEG file through libjpeg. WriteJpeg converts the image to packed RGB,
 * then Compressor opens the output file and runs the compressor over the rows from top to bottom.
 * A library error jumps from ErrorExit back to the setjmp in write, which then returns false. The
 * destructor releases the compressor and the file on every path.
 */
#include "resources/about/JpegEncode.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace about {

namespace {

// pub must stay the first member: the library holds a pointer to it, and ErrorExit casts that
// pointer back to the whole struct to reach jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back into write.
void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Owns the compressor and the output file; both are released on every path.
class Compressor {
  public:
    Compressor() {
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = ErrorExit;
    }
    ~Compressor() {
        if (created_) jpeg_destroy_compress(&cinfo_);
        if (file_) std::fclose(file_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    bool open(const char* path) {
        file_ = std::fopen(path, "wb");
        return file_ != nullptr;
    }

    // image is RGB888. Only trivially destructible objects live between setjmp and the
    // last library call.
    bool write(const QImage& image, int quality) {
        if (setjmp(errors_.jump)) return false;
        jpeg_create_compress(&cinfo_);
        created_ = true;
        jpeg_stdio_dest(&cinfo_, file_);
        cinfo_.image_width = static_cast<JDIMENSION>(image.width());
        cinfo_.image_height = static_cast<JDIMENSION>(image.height());
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo_);
        jpeg_set_quality(&cinfo_, quality, TRUE);
        jpeg_start_compress(&cinfo_, TRUE);
        while (cinfo_.next_scanline < cinfo_.image_height) {
            JSAMPROW row =
                const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo_.next_scanline)));
            jpeg_write_scanlines(&cinfo_, &row, 1);
        }
        jpeg_finish_compress(&cinfo_);
        // Catches write errors that stdio buffered and the library did not report.
        return std::fflush(file_) == 0 && !std::ferror(file_);
    }

  private:
    jpeg_compress_struct cinfo_{};
    ErrorManager errors_{};
    bool created_ = false;
    std::FILE* file_ = nullptr;
};

}  // namespace

bool WriteJpeg(const QImage& image, const QString& path, int quality) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const QByteArray name = path.toLocal8Bit();
    Compressor compressor;
    return compressor.open(name.constData()) && compressor.write(rgb, quality);
}

}  // namespace about
