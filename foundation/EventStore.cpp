#include "foundation/EventStore.h"

#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "foundation/TextCompare.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr char kHeaderTag[] = "#pelkora-events";
constexpr char kFormatVersion[] = "1";
// Readers take the log in blocks of this size.
constexpr qint64 kReadBlock = 128 * 1024;
// A writer looking for the last record number reads the tail in small blocks:
// the last record is nearly always in the first one.
constexpr qint64 kTailBlock = 4096;
// No record that a writer makes comes near this; a longer line is damage and
// is skipped without being held in memory.
constexpr qsizetype kMaxLineBytes = 1024 * 1024;
// Room for the header line when it is read back.
constexpr qint64 kHeaderReadBytes = 128;
// The highest number that a writer can follow with a note and a record.
// Numbers above it come only from damage: counting one a microsecond would
// take half a million years to get there. A writer skips them so that the
// numbers after them never wrap to 0, which readers refuse.
constexpr quint64 kLastFollowableNumber = std::numeric_limits<quint64>::max() - 2;
// Site code of the note a writer leaves when it skips such a number.
constexpr int kDamagedNumberCode = 1690;

// ---- file handles ----

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

int OpenFile(const QByteArray& path, int flags, mode_t mode = 0600)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockFile(int fd, int operation)
{
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Reads exactly n bytes at pos; a file that ends early is an I/O error.
bool ReadAt(int fd, qint64 pos, qint64 n, char* dest)
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, dest, size_t(n), off_t(pos));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0) {
            errno = EIO;
            return false;
        }
        dest += got;
        pos += got;
        n -= got;
    }
    return true;
}

bool WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, p, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        p += put;
        left -= put;
    }
    return true;
}

// Creates the folder and every missing parent with mode 0700.
bool MakeFolders(const QByteArray& dir)
{
    if (dir.isEmpty())
        return false;
    if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const qsizetype slash = dir.lastIndexOf('/');
    if (slash <= 0)
        return false;
    if (!MakeFolders(dir.left(slash)))
        return false;
    return ::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST;
}

// ---- the record line ----

constexpr std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> kCrcTable = MakeCrcTable();

quint32 Crc32(QByteArrayView data)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(QByteArray& out, quint32 value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xFu];
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHex(QByteArrayView s, quint32& value)
{
    if (s.isEmpty() || s.size() > 8)
        return false;
    quint32 v = 0;
    for (const char c : s) {
        const int d = HexValue(c);
        if (d < 0)
            return false;
        v = (v << 4) | quint32(d);
    }
    value = v;
    return true;
}

bool ParseDecimal(QByteArrayView s, quint64& value)
{
    if (s.isEmpty() || s.size() > 20)
        return false;
    quint64 v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        const quint64 d = quint64(c - '0');
        if (v > (~quint64(0) - d) / 10)
            return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

void AppendUnicodeEscape(QByteArray& out, char16_t c)
{
    out += "\\u";
    AppendHex(out, c, 4);
}

// UTF-8 with the escapes described in the header; every 16-bit text survives.
void AppendEscaped(QByteArray& out, QStringView s)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
        case u'\\': out += "\\\\"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            AppendUnicodeEscape(out, c);
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(c, s[i + 1].unicode());
            ++i;
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            AppendUnicodeEscape(out, c);
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

bool Unescape(QByteArrayView in, QString& out)
{
    out.clear();
    out.reserve(in.size());
    // No byte-order-mark detection: a run of text may begin with U+FEFF.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype i = 0;
    while (i < in.size()) {
        qsizetype j = i;
        while (j < in.size() && in[j] != '\\')
            ++j;
        if (j > i)
            out += utf8.decode(in.sliced(i, j - i));
        if (j == in.size())
            break;
        if (j + 1 >= in.size())
            return false;
        switch (in[j + 1]) {
        case '\\': out += QLatin1Char('\\'); i = j + 2; break;
        case 'n': out += QLatin1Char('\n'); i = j + 2; break;
        case 'r': out += QLatin1Char('\r'); i = j + 2; break;
        case 't': out += QLatin1Char('\t'); i = j + 2; break;
        case 'u': {
            quint32 unit = 0;
            if (j + 6 > in.size() || !ParseHex(in.sliced(j + 2, 4), unit))
                return false;
            out += QChar(char16_t(unit));
            i = j + 6;
            break;
        }
        default: return false;
        }
    }
    return true;
}

void AppendTime(QByteArray& out, const QDateTime& utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second(), t.msec());
    out.append(buf, n);
}

bool ParseTime(QByteArrayView s, QDateTime& utc)
{
    // yyyy-MM-ddTHH:mm:ss.zzzZ
    static constexpr char kShape[] = "0000-00-00T00:00:00.000Z";
    if (s.size() != qsizetype(sizeof kShape - 1))
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool digitWanted = kShape[i] == '0';
        const bool isDigit = s[i] >= '0' && s[i] <= '9';
        if (digitWanted != isDigit || (!digitWanted && s[i] != kShape[i]))
            return false;
    }
    auto num = [&](int at, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k)
            v = v * 10 + (s[at + k] - '0');
        return v;
    };
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    const QTime t(num(11, 2), num(14, 2), num(17, 2), num(20, 3));
    if (!d.isValid() || !t.isValid())
        return false;
    utc = QDateTime(d, t, Qt::UTC);
    return true;
}

QByteArray EncodeRecord(const EventRecord& r)
{
    QByteArray line;
    line.reserve(64 + r.source.size() + r.text.size() * 3);
    line += QByteArray::number(r.number);
    line += '\t';
    line += QByteArray::number(r.type);
    line += '\t';
    AppendHex(line, r.eventId, 8);
    line += '\t';
    AppendTime(line, r.timeUtc);
    line += '\t';
    AppendEscaped(line, r.source);
    line += '\t';
    AppendEscaped(line, r.text);
    const quint32 crc = Crc32(line);
    line += '\t';
    AppendHex(line, crc, 8);
    line += '\n';
    return line;
}

// line: one line without its line feed.
bool DecodeRecord(QByteArrayView line, EventRecord& r)
{
    if (line.size() < 10 || line[line.size() - 9] != '\t')
        return false;
    quint32 crc = 0;
    if (!ParseHex(line.last(8), crc))
        return false;
    const QByteArrayView body = line.first(line.size() - 9);
    if (Crc32(body) != crc)
        return false;

    QByteArrayView fields[6];
    qsizetype start = 0;
    for (int f = 0; f < 6; ++f) {
        qsizetype end = body.indexOf('\t', start);
        if (f == 5) {
            if (end >= 0)
                return false;
            end = body.size();
        } else if (end < 0) {
            return false;
        }
        fields[f] = body.sliced(start, end - start);
        start = end + 1;
    }
    quint64 number = 0;
    quint64 type = 0;
    quint32 eventId = 0;
    if (!ParseDecimal(fields[0], number) || number == 0 || !ParseDecimal(fields[1], type) || type > 0xFFFF ||
        fields[2].size() != 8 || !ParseHex(fields[2], eventId) || !ParseTime(fields[3], r.timeUtc) ||
        !Unescape(fields[4], r.source) || !Unescape(fields[5], r.text))
        return false;
    r.number = number;
    r.type = int(type);
    r.eventId = eventId;
    return true;
}

QByteArray EncodeHeader(quint64 firstNumber)
{
    QByteArray h = kHeaderTag;
    h += '\t';
    h += kFormatVersion;
    h += '\t';
    h += QByteArray::number(firstNumber);
    h += '\n';
    return h;
}

bool DecodeHeader(QByteArrayView line, quint64& firstNumber)
{
    const QByteArray expected = QByteArray(kHeaderTag) + '\t' + kFormatVersion + '\t';
    if (!line.startsWith(expected))
        return false;
    return ParseDecimal(line.sliced(expected.size()), firstNumber) && firstNumber > 0;
}

// Cuts a text to at most max UTF-16 units without splitting a surrogate pair.
QString Clip(const QString& s, qsizetype max)
{
    if (s.size() <= max)
        return s;
    qsizetype n = max;
    if (n > 0 && s[n - 1].isHighSurrogate() && s[n].isLowSurrogate())
        --n;
    return s.left(n);
}

// ---- reading lines ----

// Hands out the complete lines of the first `end` bytes of an open file,
// forwards or backwards, reading in blocks. Bytes after the last line feed (a
// record torn by a killed writer) are never handed out, and a line longer than
// kMaxLineBytes is skipped without being held in memory.
class LineCursor {
public:
    LineCursor(int fd, qint64 end, bool backwards, qint64 block) noexcept
        : m_fd(fd), m_end(end), m_pos(backwards ? end : 0), m_block(block), m_backwards(backwards)
    {
    }

    // 1 a line, 0 the end, -1 a read error (errno set).
    int Next(QByteArray& line) { return m_backwards ? NextBackwards(line) : NextForwards(line); }

private:
    int NextForwards(QByteArray& line)
    {
        for (;;) {
            const qsizetype nl = m_buf.indexOf('\n', std::max(m_cursor, m_searched));
            if (nl >= 0) {
                const qsizetype from = m_cursor;
                m_cursor = nl + 1;
                m_searched = m_cursor;
                if (m_skipping) {
                    m_skipping = false;
                    continue;
                }
                line = m_buf.mid(from, nl - from);
                return 1;
            }
            m_buf.remove(0, m_cursor);
            m_cursor = 0;
            m_searched = m_buf.size();
            if (m_buf.size() > kMaxLineBytes) {
                m_buf.clear();
                m_searched = 0;
                m_skipping = true;
            }
            if (m_pos >= m_end)
                return 0;
            const qint64 n = std::min(m_block, m_end - m_pos);
            const qsizetype old = m_buf.size();
            m_buf.resize(old + n);
            if (!ReadAt(m_fd, m_pos, n, m_buf.data() + old))
                return -1;
            m_pos += n;
        }
    }

    // m_buf holds the bytes from m_pos on that were not handed out yet. Once
    // the torn tail is dropped, it ends with the line feed of the next line.
    int NextBackwards(QByteArray& line)
    {
        for (;;) {
            if (!m_tailDropped) {
                const qsizetype nl = m_buf.lastIndexOf('\n');
                if (nl >= 0) {
                    m_buf.truncate(nl + 1);
                    m_tailDropped = true;
                    continue;
                }
                m_buf.clear();
            } else if (!m_buf.isEmpty()) {
                // Only the bytes read since the last look can hold the line feed.
                const std::string_view v(m_buf.constData(), size_t(m_buf.size() - 1 - m_searched));
                const size_t nl = v.rfind('\n');
                if (nl != std::string_view::npos || m_pos == 0) {
                    const qsizetype from = nl == std::string_view::npos ? 0 : qsizetype(nl) + 1;
                    const bool skipped = std::exchange(m_skipping, false);
                    if (!skipped)
                        line = m_buf.mid(from, m_buf.size() - 1 - from);
                    m_buf.truncate(from);
                    m_searched = 0;
                    if (!skipped)
                        return 1;
                    continue;
                }
                m_searched = m_buf.size() - 1;
                if (m_buf.size() > kMaxLineBytes) {
                    m_skipping = true;
                    m_buf = QByteArray(1, '\n');
                    m_searched = 0;
                }
            }
            if (m_pos == 0)
                return 0;
            const qint64 n = std::min(m_block, m_pos);
            QByteArray chunk(n, Qt::Uninitialized);
            if (!ReadAt(m_fd, m_pos - n, n, chunk.data()))
                return -1;
            m_pos -= n;
            m_buf.prepend(chunk);
        }
    }

    int m_fd;
    qint64 m_end;
    qint64 m_pos;  // forwards: the offset after m_buf; backwards: the offset of m_buf[0]
    qint64 m_block;
    bool m_backwards;
    bool m_skipping = false;
    bool m_tailDropped = false;
    QByteArray m_buf;
    qsizetype m_cursor = 0;  // forwards: bytes of m_buf already handed out
    // Bytes of m_buf known to hold no line feed, so that each byte is searched
    // once however long its line: forwards, those before this offset;
    // backwards, this many before the closing line feed.
    qsizetype m_searched = 0;
};

// What a writer needs to know about a log file before it appends.
struct FileTail {
    quint64 lastNumber = 0;     // the highest number the file accounts for
    bool numbered = false;      // the file has a header or a record
    bool endsClean = true;      // empty, or ends with a line feed
    quint64 damagedNumber = 0;  // the highest number skipped as damage; 0 when none
};

bool ScanFile(int fd, qint64 size, FileTail& tail)
{
    tail = FileTail();
    if (size == 0)
        return true;
    char last = 0;
    if (!ReadAt(fd, size - 1, 1, &last))
        return false;
    tail.endsClean = last == '\n';

    QByteArray head(std::min(size, kHeaderReadBytes), Qt::Uninitialized);
    if (!ReadAt(fd, 0, head.size(), head.data()))
        return false;
    const qsizetype nl = head.indexOf('\n');
    quint64 first = 0;
    const bool hasHeader = nl >= 0 && DecodeHeader(QByteArrayView(head).first(nl), first);
    if (hasHeader && first - 1 <= kLastFollowableNumber) {
        tail.lastNumber = first - 1;
        tail.numbered = true;
    }

    LineCursor cursor(fd, size, true, kTailBlock);
    QByteArray line;
    for (;;) {
        const int r = cursor.Next(line);
        if (r < 0)
            return false;
        if (r == 0)
            break;
        EventRecord rec;
        if (DecodeRecord(line, rec)) {
            if (rec.number > kLastFollowableNumber) {
                tail.damagedNumber = std::max(tail.damagedNumber, rec.number);
                continue;
            }
            tail.lastNumber = std::max(tail.lastNumber, rec.number);
            tail.numbered = true;
            return true;
        }
    }
    // Only without a record does the header decide, and only then is a
    // damaged one in the way.
    if (hasHeader && !tail.numbered)
        tail.damagedNumber = std::max(tail.damagedNumber, first);
    return true;
}

qint64 MtimeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The program's syslog connection is process-wide; the ident is kept in a
// buffer of our own because openlog() keeps the pointer.
void WriteToSyslog(int priority, const QByteArray& ident, const QByteArray& message)
{
    static std::mutex s_mutex;
    static char s_ident[EventStore::kMaxSourceLength * 3 + 1];
    static bool s_open = false;
    const std::lock_guard guard(s_mutex);
    const size_t n = std::min(size_t(ident.size()), sizeof s_ident - 1);
    if (!s_open || std::memcmp(s_ident, ident.constData(), n) != 0 || s_ident[n] != '\0') {
        std::memcpy(s_ident, ident.constData(), n);
        s_ident[n] = '\0';
        ::openlog(s_ident, LOG_PID, LOG_USER);
        s_open = true;
    }
    ::syslog(LOG_USER | priority, "%s", message.constData());
}

} // namespace

EventStore::EventStore(QString path, qint64 maxBytes)
    : m_path(path.isEmpty() ? DefaultPath() : std::move(path)),
      m_pathBytes(QFile::encodeName(m_path)),
      m_maxBytes(maxBytes > 0 ? maxBytes : kDefaultMaxBytes),
      m_sink(WriteToSyslog)
{
}

QString EventStore::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative paths in the XDG variables are invalid and are ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/pelkora/events.log");
}

int EventStore::SystemLogPriority(int type) noexcept
{
    switch (type) {
    case 1: return LOG_ERR;
    case 2: return LOG_WARNING;
    case 4: return LOG_INFO;
    default: return LOG_NOTICE;
    }
}

BOOL EventStore::Append(int type, DWORD eventId, const QString& source, const QString& text) noexcept
{
    try {
        if (type < 0 || type > 0xFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        EventRecord record;
        record.type = type;
        record.eventId = eventId;
        record.timeUtc = QDateTime::currentDateTimeUtc();
        record.source = Clip(source, kMaxSourceLength);
        record.text = Clip(text, kMaxTextLength);
        EventRecord note;
        const DWORD error = AppendLocked(record, note);
        if (m_sink) {
            try {
                if (note.number != 0)
                    m_sink(SystemLogPriority(note.type), note.source.toUtf8(), note.text.toUtf8());
                m_sink(SystemLogPriority(type), record.source.toUtf8(), record.text.toUtf8());
            } catch (...) {
                // The system log is a copy; the file decides the result.
            }
        }
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return FALSE;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        SetLastError(ERROR_GEN_FAILURE);
    }
    return FALSE;
}

DWORD EventStore::AppendLocked(EventRecord& record, EventRecord& note)
{
    const QByteArray lockPath = m_pathBytes + ".lock";
    Fd lock(OpenFile(lockPath, O_RDWR | O_CREAT));
    if (!lock.valid() && errno == ENOENT) {
        const qsizetype slash = m_pathBytes.lastIndexOf('/');
        if (slash > 0 && !MakeFolders(m_pathBytes.left(slash)))
            return ErrnoToWinError(errno);
        lock.reset(OpenFile(lockPath, O_RDWR | O_CREAT));
    }
    if (!lock.valid() || !LockFile(lock.get(), LOCK_EX))
        return ErrnoToWinError(errno);

    Fd log(OpenFile(m_pathBytes, O_RDWR | O_CREAT | O_APPEND));
    struct stat st {};
    if (!log.valid() || ::fstat(log.get(), &st) != 0)
        return ErrnoToWinError(errno);

    quint64 last = 0;
    quint64 damaged = 0;
    bool known = false;
    {
        const std::lock_guard guard(m_cacheMutex);
        if (m_cache.valid && m_cache.dev == quint64(st.st_dev) && m_cache.ino == quint64(st.st_ino) &&
            m_cache.size == qint64(st.st_size) && m_cache.mtimeNs == MtimeNs(st)) {
            last = m_cache.lastNumber;
            known = true;
        }
    }
    bool torn = false;
    if (!known) {
        FileTail tail;
        if (!ScanFile(log.get(), st.st_size, tail))
            return ErrnoToWinError(errno);
        last = tail.lastNumber;
        damaged = tail.damagedNumber;
        torn = !tail.endsClean;
        if (!tail.numbered) {
            // A new file after a rotation, or one that lost its header:
            // numbering carries on from the rotated file.
            Fd old(OpenFile(m_pathBytes + ".1", O_RDONLY));
            if (old.valid()) {
                struct stat ost {};
                FileTail oldTail;
                if (::fstat(old.get(), &ost) != 0 || !ScanFile(old.get(), ost.st_size, oldTail))
                    return ErrnoToWinError(errno);
                last = std::max(last, oldTail.lastNumber);
                damaged = std::max(damaged, oldTail.damagedNumber);
            } else if (errno != ENOENT) {
                return ErrnoToWinError(errno);
            }
        }
    }
    QByteArray lines;
    quint64 next = last + 1;
    if (damaged != 0) {
        note.number = next++;
        note.type = CEventLog::TypeWarning;
        note.eventId = CEventLog::EventIdForType(CEventLog::TypeWarning);
        note.timeUtc = record.timeUtc;
        note.source = record.source;
        note.text = QStringLiteral("[%1] Damaged event log: number %2 cannot be followed and was skipped, numbering goes on after %3")
                        .arg(kDamagedNumberCode)
                        .arg(damaged)
                        .arg(last);
        lines += EncodeRecord(note);
    }
    record.number = next;
    lines += EncodeRecord(record);

    qint64 size = st.st_size;
    if (size > 0 && size + (torn ? 1 : 0) + lines.size() > m_maxBytes) {
        // A failed rename keeps writing to the full file rather than losing
        // the record; the next append tries again.
        if (::rename(m_pathBytes.constData(), (m_pathBytes + ".1").constData()) == 0) {
            log.reset(OpenFile(m_pathBytes, O_RDWR | O_CREAT | O_APPEND));
            if (!log.valid() || ::fstat(log.get(), &st) != 0)
                return ErrnoToWinError(errno);
            size = st.st_size;
            torn = false;
            if (size > 0) {
                FileTail tail;
                if (!ScanFile(log.get(), size, tail))
                    return ErrnoToWinError(errno);
                torn = !tail.endsClean;
            }
        }
    }

    QByteArray out;
    if (torn)
        out += '\n';
    if (size == 0)
        out += EncodeHeader(last + 1);
    out += lines;
    if (!WriteAll(log.get(), out)) {
        const int err = errno;
        // Take back what got in so that no half record stays behind.
        if (::ftruncate(log.get(), off_t(size)) != 0)
            errno = err;
        return ErrnoToWinError(err);
    }

    const std::lock_guard guard(m_cacheMutex);
    m_cache.valid = ::fstat(log.get(), &st) == 0 && record.number <= kLastFollowableNumber;
    m_cache.dev = quint64(st.st_dev);
    m_cache.ino = quint64(st.st_ino);
    m_cache.size = qint64(st.st_size);
    m_cache.mtimeNs = MtimeNs(st);
    m_cache.lastNumber = record.number;
    return ERROR_SUCCESS;
}

QList<EventRecord> EventStore::ReadAll(EventReadOrder order, const QString& sourceFilter) const
{
    QList<EventRecord> records;
    EventStoreReader reader(*this, order, sourceFilter);
    if (!reader.Open())
        return records;
    EventRecord r;
    while (reader.Next(r))
        records.append(std::move(r));
    if (reader.Error() != ERROR_SUCCESS)
        SetLastError(reader.Error());
    return records;
}

// ---- reader ----

struct EventStoreReader::Impl {
    Fd files[2];  // in reading order
    qint64 sizes[2] = {0, 0};
    int index = 0;
    std::unique_ptr<LineCursor> cursor;
};

EventStoreReader::EventStoreReader(const EventStore& store, EventReadOrder order, QString sourceFilter)
    : m_path(store.Path()),
      m_rotatedPath(store.RotatedPath()),
      m_lockPath(store.LockPath()),
      m_order(order),
      m_filter(std::move(sourceFilter))
{
}

EventStoreReader::~EventStoreReader() = default;

BOOL EventStoreReader::Open() noexcept
{
    m_impl.reset();
    m_error = ERROR_SUCCESS;
    try {
        auto impl = std::make_unique<Impl>();
        // The shared lock keeps a writer from rotating between the two opens;
        // without a lock file no writer has run yet.
        Fd lock(OpenFile(QFile::encodeName(m_lockPath), O_RDONLY));
        if (lock.valid() && !LockFile(lock.get(), LOCK_SH)) {
            m_error = ErrnoToWinError(errno);
            SetLastError(m_error);
            return FALSE;
        }
        auto fail = [this](int err) {
            m_error = ErrnoToWinError(err);
            SetLastError(m_error);
            return FALSE;
        };
        // A file that does not exist reads as empty.
        Fd rotated(OpenFile(QFile::encodeName(m_rotatedPath), O_RDONLY));
        if (!rotated.valid() && errno != ENOENT)
            return fail(errno);
        Fd current(OpenFile(QFile::encodeName(m_path), O_RDONLY));
        if (!current.valid() && errno != ENOENT)
            return fail(errno);
        struct stat st {};
        qint64 rotatedSize = 0;
        qint64 currentSize = 0;
        if (rotated.valid()) {
            if (::fstat(rotated.get(), &st) != 0)
                return fail(errno);
            rotatedSize = st.st_size;
        }
        if (current.valid()) {
            if (::fstat(current.get(), &st) != 0)
                return fail(errno);
            currentSize = st.st_size;
        }
        const bool newestFirst = m_order == EventReadOrder::NewestFirst;
        impl->files[newestFirst ? 1 : 0] = std::move(rotated);
        impl->sizes[newestFirst ? 1 : 0] = rotatedSize;
        impl->files[newestFirst ? 0 : 1] = std::move(current);
        impl->sizes[newestFirst ? 0 : 1] = currentSize;
        m_impl = std::move(impl);
        return TRUE;
    } catch (...) {
        m_error = ERROR_NOT_ENOUGH_MEMORY;
    }
    SetLastError(m_error);
    return FALSE;
}

BOOL EventStoreReader::Next(EventRecord& record) noexcept
{
    if (!m_impl) {
        if (m_error == ERROR_SUCCESS)
            m_error = ERROR_INVALID_HANDLE;
        SetLastError(m_error);
        return FALSE;
    }
    try {
        Impl& d = *m_impl;
        const bool backwards = m_order == EventReadOrder::NewestFirst;
        QByteArray line;
        while (d.index < 2) {
            if (!d.cursor) {
                if (!d.files[d.index].valid()) {
                    ++d.index;
                    continue;
                }
                d.cursor = std::make_unique<LineCursor>(d.files[d.index].get(), d.sizes[d.index], backwards, kReadBlock);
            }
            const int r = d.cursor->Next(line);
            if (r < 0) {
                m_error = ErrnoToWinError(errno);
                SetLastError(m_error);
                return FALSE;
            }
            if (r == 0) {
                d.cursor.reset();
                d.files[d.index].reset();
                ++d.index;
                continue;
            }
            EventRecord rec;
            if (!DecodeRecord(line, rec))
                continue;
            if (!m_filter.isEmpty() && !EqualsNoCase(rec.source, m_filter))
                continue;
            record = std::move(rec);
            return TRUE;
        }
        return FALSE;
    } catch (...) {
        m_error = ERROR_NOT_ENOUGH_MEMORY;
    }
    SetLastError(m_error);
    return FALSE;
}
