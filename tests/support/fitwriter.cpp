/*
 * Builds FIT files byte by byte. define() writes a definition record and keeps its layout under
 * the local number; data() and compressed() write values by that layout, so the definition has to
 * come first. The records gather in one buffer, which file() wraps in a header and checksums
 * without clearing it. ride() takes this path for a small complete file, while patterned() frames
 * filler bytes instead of records.
 */
#include "support/fitwriter.h"

#include <cstring>

namespace velotta::test {

namespace {

int sizeOf(FitWriter::BaseType type) {
    switch (type & 0x1f) {
    case 0:
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
    case 11:
        return 2;
    default:
        return 4;
    }
}

quint64 invalidOf(FitWriter::BaseType type) {
    switch (type) {
    case FitWriter::sint8:
        return 0x7f;
    case FitWriter::sint16:
        return 0x7fff;
    case FitWriter::sint32:
        return 0x7fffffff;
    case FitWriter::uint16z:
        return 0;
    case FitWriter::float32:
        return 0xffffffff;
    default:
        // All bits set in the type's width: 2 bytes give (1 << 16) - 1 = 0xffff.
        return (quint64(1) << (8 * sizeOf(type))) - 1;
    }
}

void append(QByteArray& out, quint64 bits, int width, FitWriter::Order order) {
    for (int i = 0; i < width; ++i) {
        const int shift = order == FitWriter::Order::little ? 8 * i : 8 * (width - 1 - i);
        out.append(char((bits >> shift) & 0xff));
    }
}

} // namespace

void FitWriter::define(int local, uint16_t message, QList<Field> fields, Order order,
                       QList<DeveloperField> developer) {
    m_records.append(char(0x40 | (developer.isEmpty() ? 0 : 0x20) | local));
    m_records.append('\0');
    m_records.append(char(order == Order::big ? 1 : 0));
    append(m_records, message, 2, order);
    m_records.append(char(fields.size()));
    for (Field& field : fields) {
        // Size 0 stands for one element of the type; the filled-in size also goes into the stored
        // layout, which writeValues() relies on.
        if (field.size == 0) {
            field.size = uint8_t(sizeOf(field.type));
        }
        m_records.append(char(field.number));
        m_records.append(char(field.size));
        m_records.append(char(field.type));
    }
    if (!developer.isEmpty()) {
        m_records.append(char(developer.size()));
        for (const DeveloperField& field : developer) {
            m_records.append(char(field.number));
            m_records.append(char(field.size));
            m_records.append(char(field.index));
        }
    }
    m_layouts[local] = Layout{fields, developer, order};
}

void FitWriter::data(int local, const QVariantList& values) {
    m_records.append(char(local));
    writeValues(local, values);
}

void FitWriter::compressed(int local, int timeOffset, const QVariantList& values) {
    // The local number has only bits 5 and 6 here, so it must be 0 to 3; the offset wraps at 32,
    // so local 1 with offset 33 gives 0xa1.
    m_records.append(char(0x80 | (local << 5) | (timeOffset & 0x1f)));
    writeValues(local, values);
}

void FitWriter::writeValues(int local, const QVariantList& values) {
    const Layout& layout = m_layouts[local];
    for (qsizetype i = 0; i < layout.fields.size(); ++i) {
        const Field& field = layout.fields[i];
        // Past the end of the list value() gives a null variant, so missing trailing values are
        // written as invalid.
        const QVariant value = values.value(i);
        if (field.type == string) {
            // Leaves room for at least one zero byte: with size 4, "abcdef" becomes "abc" and a
            // zero.
            QByteArray text = value.toString().toUtf8().left(field.size - 1);
            text.append(QByteArray(field.size - text.size(), '\0'));
            m_records.append(text);
            continue;
        }
        const int width = sizeOf(field.type);
        quint64 bits = invalidOf(field.type);
        if (!value.isNull()) {
            if (field.type == float32) {
                const float f = value.toFloat();
                quint32 raw = 0;
                std::memcpy(&raw, &f, sizeof raw);
                bits = raw;
            } else {
                bits = quint64(value.toLongLong());
            }
        }
        append(m_records, bits, width, layout.order);
        // Writes whole elements, so the field's size has to be a multiple of the width.
        for (int extra = width; extra < field.size; extra += width) {
            append(m_records, invalidOf(field.type), width, layout.order); // the rest of an array
        }
    }
    for (const DeveloperField& field : layout.developer) {
        m_records.append(QByteArray(field.size, char(0x5a)));
    }
}

QByteArray FitWriter::file(int headerSize) const {
    return framed(m_records, headerSize);
}

QByteArray FitWriter::framed(const QByteArray& body, int headerSize, uint16_t profile) {
    QByteArray out;
    out.append(char(headerSize));
    out.append(char(0x20)); // protocol 2.0
    append(out, profile, 2, Order::little);
    append(out, quint64(body.size()), 4, Order::little);
    out.append(".FIT");
    // The 12 bytes so far are a complete short header; the long one adds a checksum over them,
    // making 14.
    if (headerSize == 14) {
        append(out, crc(out), 2, Order::little);
    }
    out.append(body);
    return withFileCrc(out);
}

QByteArray FitWriter::patterned(int headerSize, int size, uint8_t seed) {
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The same size and seed give the same bytes; seed 1 starts 7, 38, 69.
        body[i] = char((i * 31 + seed * 7) & 0xff);
    }
    return framed(body, headerSize, 0x0808);
}

QByteArray FitWriter::withFileCrc(QByteArray bytes) {
    append(bytes, crc(bytes), 2, Order::little);
    return bytes;
}

uint16_t FitWriter::crc(const QByteArray& bytes) {
    uint16_t crc = 0;
    for (const char c : bytes) {
        // Bitwise CRC-16, lowest bit first, starting from 0.
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xa001) : uint16_t(crc >> 1);
        }
    }
    return crc;
}

QByteArray FitWriter::ride(qint64 startUnix, double elapsed, double distanceMetres, int watts) {
    FitWriter fit;
    fit.define(1, 0, {{0, enum8}, {1, uint16}, {4, uint32}});
    fit.data(1, {4, 260, fitTime(startUnix)});
    fit.define(0, 18,
               {{253, uint32},
                {2, uint32},
                {5, enum8},
                {6, enum8},
                {7, uint32},
                {8, uint32},
                {9, uint32},
                {20, uint16}});
    // Durations are stored in thousandths and distance in hundredths: 90.5 s becomes 90500 and 2.5
    // m becomes 250. The end time drops the fraction, so it is 90 s after the start.
    fit.data(0, {fitTime(startUnix + qint64(elapsed)), fitTime(startUnix), 2, 58, qint64(elapsed * 1000),
                 qint64(elapsed * 1000), qint64(distanceMetres * 100), watts});
    return fit.file();
}

} // namespace velotta::test
