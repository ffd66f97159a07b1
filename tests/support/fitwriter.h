#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <cstdint>

namespace velotta::test {

// Builds FIT files field by field, so a test can write exactly the case it means: either byte order,
// compressed timestamps, developer fields, invalid values, a file cut short.
class FitWriter {
public:
    enum class Order { little, big };

    // FIT base types used by the tests.
    enum BaseType : uint8_t {
        enum8 = 0x00,
        sint8 = 0x01,
        uint8 = 0x02,
        sint16 = 0x83,
        uint16 = 0x84,
        sint32 = 0x85,
        uint32 = 0x86,
        string = 0x07,
        float32 = 0x88,
        uint16z = 0x8b,
    };

    struct Field {
        uint8_t number;
        BaseType type;
        uint8_t size = 0; // 0: the type's own size (strings need one)
    };
    struct DeveloperField {
        uint8_t number;
        uint8_t size;
        uint8_t index;
    };

    void define(int local, uint16_t message, QList<Field> fields, Order order = Order::little,
                QList<DeveloperField> developer = {});
    // A data message of the local type's last definition; values as numbers (or texts for strings),
    // a null QVariant for the type's invalid value; developer fields are filled with their own bytes.
    void data(int local, const QVariantList& values);
    // The same with a compressed-timestamp header (local types 0 to 3, five bits of time).
    void compressed(int local, int timeOffset, const QVariantList& values);

    // The whole file: a header of headerSize (12 or 14) bytes, the records, the file CRC.
    QByteArray file(int headerSize = 14) const;

    // A FIT frame around bytes that are not read as records (for the tests of what only checks the
    // frame): a header of headerSize (12 or 14) bytes naming the profile version, body, the file CRC.
    static QByteArray framed(const QByteArray& body, int headerSize = 14, uint16_t profile = 2132);
    // A frame around `size` bytes of a pattern that differs with seed (profile version 8.08).
    static QByteArray patterned(int headerSize = 14, int size = 64, uint8_t seed = 1);
    // bytes followed by their CRC: the file CRC again after a test changed the data.
    static QByteArray withFileCrc(QByteArray bytes);

    // FIT's seconds since 1989-12-31 for a Unix time.
    static uint32_t fitTime(qint64 unixSeconds) { return uint32_t(unixSeconds - 631065600); }
    static uint16_t crc(const QByteArray& bytes);

    // The usual session message of a ride, little-endian, local type 0, and its file_id before it.
    static QByteArray ride(qint64 startUnix, double elapsed, double distanceMetres, int watts);

private:
    struct Layout {
        QList<Field> fields;
        QList<DeveloperField> developer;
        Order order = Order::little;
    };
    void writeValues(int local, const QVariantList& values);

    QByteArray m_records;
    Layout m_layouts[16];
};

} // namespace velotta::test
