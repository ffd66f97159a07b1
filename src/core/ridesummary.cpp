#include "core/ridesummary.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velotta {

namespace {

// FIT times count seconds from 1989-12-31T00:00:00Z.
constexpr double fitEpochUnixSeconds = 631065600.0;

constexpr uint16_t fileIdMessage = 0;
constexpr uint16_t sessionMessage = 18;

// The fields this reader keeps, of the messages it reads. Everything else is stepped over by size.
enum class Kept : uint8_t {
    manufacturer,
    startTime,
    sport,
    subSport,
    elapsed,
    timer,
    moving,
    distance,
    ascent,
    averagePower,
    normalizedPower,
    averageHeartRate,
    averageCadence,
};

std::optional<Kept> keptField(uint16_t message, uint8_t field) {
    if (message == fileIdMessage) {
        return field == 1 ? std::optional(Kept::manufacturer) : std::nullopt;
    }
    if (message != sessionMessage) {
        return std::nullopt;
    }
    switch (field) {
    case 2:
        return Kept::startTime;
    case 5:
        return Kept::sport;
    case 6:
        return Kept::subSport;
    case 7:
        return Kept::elapsed;
    case 8:
        return Kept::timer;
    case 9:
        return Kept::distance;
    case 16:
        return Kept::averageHeartRate;
    case 18:
        return Kept::averageCadence;
    case 20:
        return Kept::averagePower;
    case 22:
        return Kept::ascent;
    case 34:
        return Kept::normalizedPower;
    case 59:
        return Kept::moving;
    default:
        return std::nullopt;
    }
}

struct FieldAt {
    Kept kept;
    uint8_t baseType;
    uint16_t offset;
    uint8_t size;
};

// A definition message: the layout of the data messages of one local type.
struct Definition {
    bool defined = false;
    bool bigEndian = false;
    uint16_t message = 0;
    uint32_t size = 0; // bytes of a data message after its header, developer fields included
    // The first field of each kind kept: a definition naming a field twice adds no work.
    std::array<FieldAt, 13> kept{};
    uint8_t keptCount = 0;

    void keep(FieldAt field) {
        for (uint8_t i = 0; i < keptCount; ++i) {
            if (kept[i].kept == field.kept) {
                return;
            }
        }
        kept[keptCount++] = field;
    }
};

// The size of one value of a FIT base type (its low five bits), 0 for one this reader does not know.
int baseSize(uint8_t baseType) {
    switch (baseType & 0x1f) {
    case 0:  // enum
    case 1:  // sint8
    case 2:  // uint8
    case 10: // uint8z
    case 13: // byte
        return 1;
    case 3:  // sint16
    case 4:  // uint16
    case 11: // uint16z
        return 2;
    case 5:  // sint32
    case 6:  // uint32
    case 12: // uint32z
    case 8:  // float32
        return 4;
    case 14: // sint64
    case 15: // uint64
    case 16: // uint64z
    case 9:  // float64
        return 8;
    default:
        return 0;
    }
}

// The first value of a field as a number, or nothing where it holds its type's invalid value.
std::optional<double> valueOf(const uint8_t* at, uint8_t size, uint8_t baseType, bool bigEndian) {
    const int width = baseSize(baseType);
    if (width == 0 || size < width) {
        return std::nullopt;
    }
    uint64_t bits = 0;
    for (int i = 0; i < width; ++i) {
        const uint64_t byte = at[bigEndian ? i : width - 1 - i];
        bits = (bits << 8) | byte;
    }
    const uint64_t allOnes = width == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
    const uint64_t signedInvalid = allOnes >> 1;
    switch (baseType & 0x1f) {
    case 0:
    case 2:
    case 4:
    case 6:
    case 13:
    case 15:
        return bits == allOnes ? std::nullopt : std::optional(double(bits));
    case 10:
    case 11:
    case 12:
    case 16:
        return bits == 0 ? std::nullopt : std::optional(double(bits));
    case 1:
    case 3:
    case 5:
    case 14: {
        if (bits == signedInvalid) {
            return std::nullopt;
        }
        const uint64_t sign = uint64_t(1) << (8 * width - 1);
        return (bits & sign) ? -double((~bits & allOnes) + 1) : double(bits);
    }
    case 8: {
        float value = 0;
        const auto narrow = uint32_t(bits);
        std::memcpy(&value, &narrow, sizeof value);
        return std::isfinite(value) ? std::optional(double(value)) : std::nullopt;
    }
    case 9: {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> whole(std::optional<double> value) {
    if (!value || *value < -2147483648.0 || *value > 2147483647.0) {
        return std::nullopt;
    }
    return int(*value);
}

std::optional<double> scaled(std::optional<double> value, double scale) {
    return value ? std::optional(*value / scale) : std::nullopt;
}

} // namespace

struct RideSummaryReader::State {
    enum class Step { read, needMore, stop };

    // The chunk being read, and where it lies in the file.
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    size_t offset = 0;         // bytes of the file before the chunk
    size_t fileEnd = SIZE_MAX; // where the records end in the file, once the header was read
    bool headerRead = false;
    bool done = false;
    std::array<Definition, 16> definitions;
    std::optional<double> timerSeconds;
    RideSummary summary;

    size_t end() const { return fileEnd - offset < size ? fileEnd - offset : size; }
    size_t left() const { return end() - at; }
    // Whether n more bytes lie in the chunk; when they do not, whether they may still come.
    Step need(size_t n) const {
        if (left() >= n) {
            return Step::read;
        }
        return fileEnd - offset <= size ? Step::stop : Step::needMore;
    }

    Step header() {
        if (size - at < 12) {
            return Step::needMore;
        }
        const uint8_t* h = data + at;
        const size_t headerSize = h[0];
        if (std::memcmp(h + 8, ".FIT", 4) != 0 || headerSize < 12) {
            return Step::stop;
        }
        if (size - at < headerSize) {
            return Step::needMore;
        }
        const uint32_t dataSize =
            uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24;
        // A writer still recording may not have set the size yet: then the records run to the end.
        fileEnd = dataSize == 0 ? SIZE_MAX : offset + at + headerSize + size_t(dataSize);
        at += headerSize;
        headerRead = true;
        return Step::read;
    }

    Step record() {
        const size_t start = at;
        if (const Step step = need(1); step != Step::read) {
            return step;
        }
        const uint8_t header = data[at++];
        Step step;
        if (header & 0x80) {
            // A compressed-timestamp header: local types 0 to 3, and five bits of time the summary has no
            // need of (its times are the session's own fields).
            step = message(header, 0xe0, definitions[(header >> 5) & 0x3]);
        } else if (header & 0x40) {
            step = definition(header & 0x0f, (header & 0x20) != 0);
        } else {
            step = message(header, 0xff, definitions[header & 0x0f]);
        }
        if (step == Step::needMore) {
            at = start; // read again whole, with the next chunk
        }
        return step;
    }

    // Steps over the data messages that follow with the same header (under mask) as one that keeps
    // nothing: most of a ride file is a run of one record message a second. The next header's place
    // does not wait on reading the one before, so the processor reads ahead; a record at a time, each
    // step waited on the last and summarising cost several times reading the file.
    void skipRun(uint8_t header, uint8_t mask, size_t stride) {
        const uint8_t* const bytes = data;
        const size_t last = end();
        const uint8_t want = header & mask;
        size_t here = at;
        // Eight headers looked at together, one branch for all of them: a ride is hundreds of
        // thousands of these, and a branch per record cost as much as reading the file.
        constexpr size_t together = 8;
        while (last - here > together * stride) {
            uint8_t differ = 0;
            for (size_t i = 0; i < together; ++i) {
                differ |= uint8_t((bytes[here + i * stride] & mask) ^ want);
            }
            if (differ != 0) {
                break;
            }
            here += together * stride;
        }
        while (last - here > stride && (bytes[here] & mask) == want) {
            here += stride;
        }
        at = here;
    }

    Step definition(int local, bool developer) {
        if (const Step step = need(5); step != Step::read) {
            return step;
        }
        Definition next;
        next.defined = true;
        const uint8_t architecture = data[at + 1];
        if (architecture > 1) {
            return Step::stop; // neither byte order: nothing after it can be trusted
        }
        next.bigEndian = architecture == 1;
        const uint8_t* number = data + at + 2;
        next.message =
            next.bigEndian ? uint16_t(number[0] << 8 | number[1]) : uint16_t(number[1] << 8 | number[0]);
        const size_t fields = data[at + 4];
        const size_t developerAt = at + 5 + fields * 3;
        if (const Step step = need(5 + fields * 3 + (developer ? 1 : 0)); step != Step::read) {
            return step;
        }
        const size_t developerFields = developer ? data[developerAt] : 0;
        if (const Step step = need(5 + fields * 3 + (developer ? 1 + developerFields * 3 : 0));
            step != Step::read) {
            return step;
        }
        for (size_t i = 0; i < fields; ++i) {
            const uint8_t* field = data + at + 5 + i * 3;
            // A field of no bytes holds no value.
            if (const auto kept = keptField(next.message, field[0]); kept && field[1] > 0) {
                next.keep(FieldAt{*kept, field[2], uint16_t(next.size), field[1]});
            }
            next.size += field[1];
        }
        for (size_t i = 0; i < developerFields; ++i) {
            next.size += data[developerAt + 1 + i * 3 + 1]; // skipped: their meaning is the file's own
        }
        at = developerAt + (developer ? 1 + developerFields * 3 : 0);
        definitions[size_t(local)] = next;
        return Step::read;
    }

    Step message(uint8_t header, uint8_t mask, const Definition& definition) {
        if (!definition.defined) {
            return Step::stop;
        }
        if (const Step step = need(definition.size); step != Step::read) {
            return step;
        }
        const uint8_t* fields = data + at;
        at += definition.size;
        if (definition.keptCount == 0 && definition.message != sessionMessage) {
            skipRun(header, mask, size_t(definition.size) + 1);
            return Step::read;
        }
        for (uint8_t i = 0; i < definition.keptCount; ++i) {
            const FieldAt& field = definition.kept[i];
            keep(field.kept,
                 valueOf(fields + field.offset, field.size, field.baseType, definition.bigEndian));
        }
        if (definition.message == sessionMessage) {
            summary.hasSession = true;
            if (!summary.movingSeconds) {
                summary.movingSeconds = timerSeconds;
            }
            return Step::stop; // the ride's session: what follows is not read
        }
        return Step::read;
    }

    void keep(Kept kept, std::optional<double> value) {
        RideSummary& s = summary;
        switch (kept) {
        case Kept::manufacturer:
            if (!s.manufacturer) {
                s.manufacturer = whole(value);
            }
            break;
        case Kept::startTime:
            if (value) {
                s.start = Instant::fromUnixSeconds(*value + fitEpochUnixSeconds);
            }
            break;
        case Kept::sport:
            s.sport = whole(value);
            break;
        case Kept::subSport:
            s.subSport = whole(value);
            break;
        case Kept::elapsed:
            s.elapsedSeconds = scaled(value, 1000);
            break;
        case Kept::timer:
            timerSeconds = scaled(value, 1000);
            break;
        case Kept::moving:
            s.movingSeconds = scaled(value, 1000);
            break;
        case Kept::distance:
            s.distanceMetres = scaled(value, 100);
            break;
        case Kept::ascent:
            s.ascentMetres = whole(value);
            break;
        case Kept::averagePower:
            s.averageWatts = whole(value);
            break;
        case Kept::normalizedPower:
            s.normalizedWatts = whole(value);
            break;
        case Kept::averageHeartRate:
            s.averageHeartRate = whole(value);
            break;
        case Kept::averageCadence:
            s.averageCadence = whole(value);
            break;
        }
    }
};

RideSummaryReader::RideSummaryReader()
    : m(std::make_unique<State>()) {}

RideSummaryReader::~RideSummaryReader() = default;

qsizetype RideSummaryReader::read(QByteArrayView bytes) {
    State& s = *m;
    if (s.done) {
        return bytes.size();
    }
    s.data = reinterpret_cast<const uint8_t*>(bytes.data());
    s.size = size_t(bytes.size());
    s.at = 0;
    State::Step step = s.headerRead ? State::Step::read : s.header();
    while (step == State::Step::read) {
        if (s.at == s.end() && s.fileEnd - s.offset <= s.size) {
            step = State::Step::stop; // every record read
            break;
        }
        step = s.record();
    }
    if (step == State::Step::stop) {
        s.done = true; // cut short, damaged or read to its session: what was read stands
    }
    const size_t read = s.done ? s.size : s.at;
    s.offset += read;
    s.data = nullptr;
    return qsizetype(read);
}

bool RideSummaryReader::done() const {
    return m->done;
}

RideSummary RideSummaryReader::summary() const {
    return m->summary;
}

RideSummary RideSummary::read(QByteArrayView bytes) {
    RideSummaryReader reader;
    reader.read(bytes);
    return reader.summary();
}

QString RideSummary::makerName(int manufacturer) {
    switch (manufacturer) {
    case 1:
        return QStringLiteral("Garmin");
    case 6:
        return QStringLiteral("SRM");
    case 9:
        return QStringLiteral("Saris");
    case 23:
        return QStringLiteral("Suunto");
    case 32:
        return QStringLiteral("Wahoo");
    case 67:
        return QStringLiteral("BKOOL");
    case 69:
        return QStringLiteral("Stages");
    case 86:
        return QStringLiteral("Elite");
    case 89:
        return QStringLiteral("Tacx");
    case 107:
        return QStringLiteral("Magene");
    case 121:
        return QStringLiteral("Kinetic");
    case 123:
        return QStringLiteral("Polar");
    case 260:
        return QStringLiteral("Zwift");
    case 263:
        return QStringLiteral("Favero");
    case 265:
        return QStringLiteral("Strava");
    case 289:
        return QStringLiteral("Hammerhead");
    case 294:
        return QStringLiteral("COROS");
    default:
        return {};
    }
}

} // namespace velotta
