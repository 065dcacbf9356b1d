// Little-endian integers appended to a byte array, as RIFF and BMP files store them.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace art {

inline void Put32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline void Put16(QByteArray& out, uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

}  // namespace art
