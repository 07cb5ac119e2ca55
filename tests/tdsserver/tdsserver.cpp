#include "tdsserver.h"

#include "tdsparams.h"
#include "tdssql.h"
#include "tdswire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace tdstest {

using wire::ProtocolError;
using wire::Reader;
using wire::Writer;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Values

namespace {

// std::from_chars accepts neither leading blanks nor a '+', so both are stripped first. The parse
// succeeds only when at least one digit was taken and the value did not overflow. Trailing text is
// ignored, so "12abc" gives 12 and true, while "" or "abc" gives false.
bool parseLongLong(std::string_view s, long long& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p != s.data();
}

// Same rules as parseLongLong, for doubles: " +2.5x" gives 2.5, "1e3" gives 1000, and text with no
// leading number gives false.
bool parseDouble(std::string_view s, double& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p != s.data();
}

// std::to_chars with no format gives the shortest text that reads back to the same double, for
// example 2.5 as "2.5". The 64-byte buffer holds any such form; if the conversion still fails, the
// result is "0".
std::string formatDouble(double d) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

}  // namespace

// Doubles are truncated toward zero (2.9 gives 2, -2.9 gives -2). Strings are tried as an integer
// first, and that parse stops at the first non-digit, so "3.7" gives 3 and "1e3" gives 1; the
// double parse is reached only when no integer prefix exists, so ".5" gives 0. Null and
// unparseable text give 0.
long long Value::toInt() const {
    if (auto i = std::get_if<long long>(&v_)) return *i;
    if (auto d = std::get_if<double>(&v_)) return static_cast<long long>(*d);
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    if (auto s = std::get_if<std::string>(&v_)) {
        long long i = 0;
        if (parseLongLong(*s, i)) return i;
        double d = 0;
        if (parseDouble(*s, d)) return static_cast<long long>(d);
    }
    return 0;
}

// Booleans become 1 or 0. Strings go through parseDouble, so "1e3" gives 1000. Null and text with
// no leading number give 0.
double Value::toDouble() const {
    if (auto i = std::get_if<long long>(&v_)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    if (auto s = std::get_if<std::string>(&v_)) {
        double d = 0;
        if (parseDouble(*s, d)) return d;
    }
    return 0;
}

bool Value::toBool() const {
    if (auto s = std::get_if<std::string>(&v_)) {
        std::string t;
        for (char c : *s) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        return t == "1" || t == "true";
    }
    return toInt() != 0;
}

// Null gives an empty string, booleans give "1" or "0", and doubles use the shortest round-trip
// form of formatDouble.
std::string Value::toText() const {
    if (auto i = std::get_if<long long>(&v_)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v_)) return formatDouble(*d);
    if (auto b = std::get_if<bool>(&v_)) return *b ? "1" : "0";
    if (auto s = std::get_if<std::string>(&v_)) return *s;
    return {};
}

// ---------------------------------------------------------------------------
// Replies

Reply Reply::rows(std::vector<Column> columns, std::vector<Row> rows) {
    // Each static factory starts from an empty Reply and applies the matching then-method, so
    // Reply::rows(x) builds exactly what Reply().thenRows(x) builds.
    return Reply().thenRows(std::move(columns), std::move(rows));
}
Reply Reply::rows(ResultSet rs) { return Reply().thenRows(std::move(rs)); }
Reply Reply::rowsAffected(long long count) { return Reply().thenRowsAffected(count); }
Reply Reply::error(int number, std::string text, int cls, int state) {
    return Reply().thenError(number, std::move(text), cls, state);
}
Reply Reply::info(int number, std::string text, int cls, int state) {
    return Reply().thenInfo(number, std::move(text), cls, state);
}
Reply Reply::message(Message m) { return Reply().thenMessage(std::move(m)); }
// A reply with no items: answer() throws DropRequested before it writes anything, and Session::run
// then shuts the socket, so the client sees the connection close in the middle of its request.
Reply Reply::dropConnection() {
    Reply r;
    r.action_ = Action::DropConnection;
    return r;
}
// A reply with no items that only waits. answer() sends nothing until the client cancels, and once
// hangLimit passes it sends a plain DONE.
Reply Reply::hangUntilCancelled() {
    Reply r;
    r.action_ = Action::HangUntilCancelled;
    return r;
}

// Both thenRows forms end in the ResultSet overload, so the shared encoding cache is set up in one
// place.
Reply& Reply::thenRows(std::vector<Column> columns, std::vector<Row> rows) {
    ResultSet rs;
    rs.columns = std::move(columns);
    rs.rows = std::move(rows);
    return thenRows(std::move(rs));
}
// The encoded rows of an encodeOnce result, shared by the copies of its reply:
// one encoding for each TDS version, row count and text size served, so that
// sessions of different text sizes do not throw each other's away.
struct ResultSet::Encoded {
    // Held for the whole encoding of a missing entry, so two sessions sending the same result for
    // the same key wait for one another instead of encoding it twice.
    std::mutex mutex;
    using Key = std::tuple<std::uint32_t, std::size_t, std::size_t>;  // TDS version, rows, text size
    // The values are const and shared, so a session can keep copying its bytes out after it
    // releases the mutex, even if another key is added meanwhile.
    std::map<Key, std::shared_ptr<const std::vector<std::uint8_t>>> bytes;
};

Reply& Reply::thenRows(ResultSet rs) {
    // The cache is created when the result set joins the reply, so every copy of the Reply (and
    // every session that answers from it) points to the same Encoded object.
    if (rs.encodeOnce && !rs.encoded) rs.encoded = std::make_shared<ResultSet::Encoded>();
    items_.push_back({std::move(rs)});
    return *this;
}
// A count item answers a statement that returns no rows. answer() sends it as a DONE with
// DONE_COUNT and the batch's next INSERT, UPDATE or DELETE command.
Reply& Reply::thenRowsAffected(long long count) {
    Item item;
    item.what.emplace<long long>(count);
    items_.push_back(std::move(item));
    return *this;
}
// The class decides how the message travels: above 10 it goes as an ERROR token and fails its
// statement; 10 or below it goes as INFO and does not.
Reply& Reply::thenError(int number, std::string text, int cls, int state) {
    Message m;
    m.number = number;
    m.text = std::move(text);
    m.cls = cls;
    m.state = state;
    return thenMessage(std::move(m));
}
// Passes everything to thenError unchanged: only the class the caller gives makes the message
// informational, and a class above 10 still sends an ERROR token.
Reply& Reply::thenInfo(int number, std::string text, int cls, int state) {
    return thenError(number, std::move(text), cls, state);
}
Reply& Reply::thenMessage(Message m) {
    items_.push_back({std::move(m)});
    return *this;
}
// The reply must end with a result set, or logic_error is thrown. A class above 10 cuts the rows
// at `row` and fails that statement. A class of 10 or below is sent as a warning before row `row`,
// and the rows go on after it. A second call replaces the first.
Reply& Reply::errorAfterRow(std::size_t row, int number, std::string text, int cls, int state) {
    ResultSet* rs = items_.empty() ? nullptr : std::get_if<ResultSet>(&items_.back().what);
    if (!rs) throw std::logic_error("errorAfterRow: the reply does not end with a result set");
    Message m;
    m.number = number;
    m.text = std::move(text);
    m.cls = cls;
    m.state = state;
    rs->error = std::move(m);
    rs->errorAfterRow = row;
    return *this;
}
// The statement named here is given to sql::walk as the one that fails, for batches where the
// failing message alone does not settle which statement it was.
Reply& Reply::raisedBy(std::string statement) {
    failing_ = std::move(statement);
    return *this;
}
// The items are sent first. If the last item is a result set without a failing error, the
// statement then stays open inside it until the client cancels or hangLimit passes.
Reply& Reply::thenHangUntilCancelled() {
    action_ = Action::HangUntilCancelled;
    return *this;
}

// ---------------------------------------------------------------------------
// Shared state

namespace {

// The items of a reply as the batch's statements answer them.
std::vector<sql::Answer> answersOf(const Reply& reply) {
    // One answer per item, in order. Messages of class 10 or below become Info, other messages
    // become Error with their number, and result sets and counts become Result. A result set
    // carries the number of a failing error it holds, else 0; for example, thenRowsAffected(3)
    // gives Result with 0.
    std::vector<sql::Answer> answers;
    for (const Reply::Item& item : reply.items()) {
        const Message* m = std::get_if<Message>(&item.what);
        const ResultSet* rs = std::get_if<ResultSet>(&item.what);
        if (m && m->cls <= 10)
            answers.push_back({sql::Answer::Kind::Info});
        else if (m)
            answers.push_back({sql::Answer::Kind::Error, m->number});
        else
            answers.push_back({sql::Answer::Kind::Result, rs && rs->error && rs->error->cls > 10 ? rs->error->number : 0});
    }
    return answers;
}

// Lowers the string byte by byte, with no awareness of multibyte characters. answerRpc uses it to
// compare procedure names without regard to case.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A rule matches either an exact normalized text or a pattern. lookup tries the pattern when one
// is present and the exact text otherwise.
struct Rule {
    std::string exact;  // normalised; empty when the rule is a pattern
    std::optional<std::regex> pattern;
    std::shared_ptr<const Reply> reply;
};

}  // namespace

// Shared through shared_ptr by TdsServer, the acceptor thread and every Session. `mu` guards the
// script, the configuration and the record. The running fields are set by start() and stop().
// `stopping` is atomic so that polling loops can test it without taking the lock.
struct TdsServer::State {
    mutable std::mutex mu;
    // Script and configuration.
    std::string user = "sa";
    std::string password = "Secret#1";
    std::string serverName = "TDSTEST";
    std::vector<std::string> databases;
    // Consulted only while `databases` is empty; findDatabase appends each new name to it, so in
    // that mode the first spelling used for a database becomes its catalog name.
    std::vector<std::string> named = {"master", "model", "msdb", "Northwind", "pubs", "tempdb"};  // without a list
    // 0 uses the size the client asks for in its login; any other value overrides it. Either way
    // the size is then clamped to 512..32767.
    std::uint32_t packetSize = 0;
    // 0 leaves the agreed TDS version uncapped; any other value is an upper bound applied after
    // the version mapping in answerLogin.
    std::uint32_t highestVersion = 0;
    std::vector<Rule> rules;
    std::shared_ptr<const Reply> defaultReply;  // null: unscripted statements fail
    // Record.
    std::vector<Request> requests;
    std::vector<Login> logins;
    std::string currentDatabase = "master";
    // Written by publishState of whichever session changed last; all sessions share this field and
    // currentDatabase.
    int tranCount = 0;
    int cancels = 0;
    // Counts the encodings that sendEncodedRows actually performs (cache fills), not the sends it
    // serves from the cache.
    int encodings = 0;
    // Also the source of session ids: the acceptor increments it for each connection and gives the
    // new value to the Session.
    int sessions = 0;
    // Limits, copied from the server at start().
    std::chrono::milliseconds hangLimit{30000};
    std::chrono::milliseconds idleLimit{300000};
    // deadlineIn caps every session deadline at this point, and the acceptor stops accepting after
    // it.
    Clock::time_point endOfLife;
    // Running.
    std::atomic<bool> stopping{false};
    // -1 means the server is not running; start() and stop() test it to return early.
    int listenFd = -1;
    // stop() writes to this eventfd and nothing reads from it, so it stays readable. Every poll in
    // the acceptor and in the sessions also watches it, which makes each of them wake and end at
    // once.
    int wakeFd = -1;
    std::uint16_t port = 0;
    std::thread acceptor;
    std::mutex threadsMu;
    std::vector<std::thread> sessionThreads;

    // The SQL is normalized once, and the rules are scanned newest first, so a later on() for the
    // same text overrides an earlier one. A pattern must match the whole normalized text. Handing
    // out the shared_ptr keeps the reply alive even if clearScript() runs while a session is
    // answering.
    std::shared_ptr<const Reply> lookup(const std::string& sql) const {
        const std::string norm = sql::normalize(sql);
        std::lock_guard lock(mu);
        for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
            if (it->pattern ? std::regex_match(norm, *it->pattern) : norm == it->exact) return it->reply;
        }
        return nullptr;
    }

    // The catalog's name of a database (names compare case-insensitively,
    // as on a server of the default collation), or nullopt when it does not
    // exist. Without a list every database exists: those of every SQL
    // Server 2000, and any other under the name it was first given.
    std::optional<std::string> findDatabase(const std::string& name) {
        std::lock_guard lock(mu);
        for (const auto& d : databases.empty() ? named : databases)
            if (sql::sameName(d, name)) return d;
        if (!databases.empty()) return std::nullopt;
        // For example, a first USE of "Sales" adds "Sales"; a later "SALES" then matches it
        // through sameName and gives back "Sales".
        named.push_back(name);
        return name;
    }
};

// ---------------------------------------------------------------------------
// One client connection

namespace {

// Packet types as carried in the first header byte; serve() and login() dispatch on them.
constexpr std::uint8_t PKT_BATCH = 1, PKT_RPC = 3, PKT_REPLY = 4, PKT_ATTENTION = 6, PKT_TRANSACTION = 14,
                       PKT_LOGIN7 = 16, PKT_PRELOGIN = 18;

constexpr std::uint8_t TOK_COLMETADATA = 0x81, TOK_ERROR = 0xAA, TOK_INFO = 0xAB, TOK_LOGINACK = 0xAD,
                       TOK_FEATUREEXTACK = 0xAE, TOK_ROW = 0xD1, TOK_ENVCHANGE = 0xE3, TOK_RETURNSTATUS = 0x79, TOK_RETURNVALUE = 0xAC,
                       TOK_DONE = 0xFD, TOK_DONEPROC = 0xFE, TOK_DONEINPROC = 0xFF;

// DONE status bits, combined with OR. DONE_FINAL (no bits) marks the DONE that ends a message;
// DONE_MORE says more results of the same message follow.
constexpr std::uint16_t DONE_FINAL = 0, DONE_MORE = 0x1, DONE_ERROR = 0x2,
                        DONE_COUNT = 0x10, DONE_ATTN = 0x20;

constexpr std::uint8_t ENV_DATABASE = 1, ENV_LANGUAGE = 2, ENV_PACKETSIZE = 4, ENV_COLLATION = 7,
                       ENV_BEGINTRAN = 8, ENV_COMMITTRAN = 9, ENV_ROLLBACKTRAN = 10;

// SQL_Latin1_General_CP1_CI_AS: LCID 0x0409, case-insensitive, sort order 52
// (code page 1252 for varchar).
constexpr std::uint8_t kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

struct SessionEnd {};      // the client went away, or the server is stopping
struct DropRequested {};   // a scripted drop of the connection

// `data` is the payload after the eight-byte header. For a message spread over several packets,
// readMessage joins the payloads, and `status` is that of the last packet.
struct Packet {
    std::uint8_t type = 0;
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data;
};

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// "YYYY-MM-DD[ hh:mm:ss[.fff]]" as SQL Server's datetime: days since
// 1900-01-01 and three-hundredths of a second since midnight.
void parseDateTime(const std::string& text, std::int32_t& days, std::uint32_t& ticks) {
    // The defaults stand for the fields sscanf leaves unread, so "2000-01-01" means midnight.
    // Fewer than three fields throws. The fraction is read only when all seven fields were parsed,
    // and the search for the point starts at index 10, past the date.
    int y = 1900, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    double ms = 0;
    char sep = ' ';
    int n = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &y, &mo, &d, &sep, &h, &mi, &s);
    if (n < 3) throw std::invalid_argument("not a date: " + text);
    auto dot = text.find('.', 10);
    if (n >= 7 && dot != std::string::npos) {
        // The first digit after the point counts hundreds of milliseconds: ".5" is 500 ms, ".123"
        // is 123 ms, and any further digits add fractions of a millisecond.
        double scale = 100;
        for (std::size_t i = dot + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            ms += (text[i] - '0') * scale;
            scale /= 10;
        }
    }
    long long dd = daysFromCivil(y, mo, d) - daysFromCivil(1900, 1, 1);
    // One tick is a three-hundredth of a second, so 500 ms becomes llround(150) = 150 ticks;
    // "00:00:01.5" gives 300 + 150 = 450.
    long long t = (static_cast<long long>(h) * 3600 + mi * 60 + s) * 300 + std::llround(ms * 0.3);
    // Rounding can reach a whole day: 23:59:59.999 gives 86399*300 + llround(299.7) = 25920000,
    // which is 300*86400, so the time becomes 0 on the next day.
    if (t >= 300LL * 86400) {
        t -= 300LL * 86400;
        ++dd;
    }
    days = static_cast<std::int32_t>(dd);
    ticks = static_cast<std::uint32_t>(t);
}

// Bytes of a decimal value, counting its sign byte, for each range of precision. The same length
// goes into the column metadata and into every value, so the two always agree.
int decimalLength(int precision) {
    if (precision <= 9) return 5;
    if (precision <= 19) return 9;
    if (precision <= 28) return 13;
    return 17;
}

// A decimal value as sign and magnitude scaled by 10^scale.
void parseDecimal(const std::string& text, int scale, bool& negative, unsigned __int128& magnitude) {
    // Digits accumulate into the magnitude until the scale is reached; the next digit only decides
    // rounding. For example, "12.345" at scale 2 takes 1234, sees '5', and gives 1235. "7" at
    // scale 3 is padded to 7000. Parsing stops silently at any other character, so "12abc" reads
    // as 12.
    negative = false;
    magnitude = 0;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int fraction = -1;  // digits taken after the point
    bool roundUp = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // With scale 0, "5.7" sets fraction to 0 at the point, so the '7' is the first digit past
        // the scale and rounds 5 up to 6.
        if (fraction == scale) {
            // Only the first digit past the scale counts: round half up.
            roundUp = c >= '5';
            break;
        }
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (fraction >= 0) ++fraction;
    }
    for (int k = std::max(fraction, 0); k < scale; ++k) magnitude *= 10;
    if (roundUp) magnitude += 1;
    // A value that rounds to zero loses its sign: "-0.001" at scale 2 gives positive 0.
    if (magnitude == 0) negative = false;
}

// Keeps only the hex digits, so dashes and braces may appear anywhere; anything but exactly 32
// digits fails.
bool parseGuid(const std::string& text, std::uint8_t out[16]) {
    std::string hex;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
    if (hex.size() != 32) return false;
    std::uint8_t b[16];
    for (int i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    // The first three groups travel little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) out[i] = b[order[i]];
    return true;
}

// Each UTF-16 code unit is written low byte first; characters outside the BMP stay as two
// surrogate units, that is four bytes.
std::string utf16Bytes(const std::string& utf8) {
    std::u16string w = wire::utf8ToUtf16(utf8);
    std::string b;
    b.reserve(w.size() * 2);
    for (char16_t c : w) {
        b.push_back(static_cast<char>(c & 0xff));
        b.push_back(static_cast<char>(c >> 8));
    }
    return b;
}

// The bytes of a character or binary value as they travel: UTF-16LE for
// the n types, code page 1252 for the others, binary as given.
std::string textBytes(Type t, const Value& v) {
    // Binary types take the value's text as its raw bytes, so a string value's bytes go out
    // unchanged.
    switch (t) {
    case Type::NVarChar: case Type::NChar: case Type::NText: return utf16Bytes(v.toText());
    case Type::VarChar: case Type::Char: case Type::Text: return wire::utf8ToCp1252(v.toText());
    default: return v.toText();
    }
}

// value() uses this to choose between scalarBytes and the length-prefixed text and binary forms.
bool isCharacterOrBinary(Type t) {
    switch (t) {
    case Type::NVarChar: case Type::VarChar: case Type::VarBinary: case Type::Char: case Type::NChar:
    case Type::Binary: case Type::Text: case Type::NText: case Type::Image:
        return true;
    default:
        return false;
    }
}

// Writes the lowest `bytes` bytes, low byte first. Negative numbers cast to uint64 keep their
// two's-complement bytes, so -1 in two bytes is FF FF.
void littleEndian(std::string& out, std::uint64_t bits, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

// A money value in ten-thousandths.
long long moneyUnits(const Value& v) {
    // A double is formatted in its shortest form first, so 0.1 parses as "0.1" and not as its
    // binary expansion. The decimal is then taken to four places, rounding half up: "1.23456"
    // gives 12346.
    bool negative;
    unsigned __int128 magnitude;
    parseDecimal(v.kind() == Value::Kind::Double ? formatDouble(v.toDouble()) : v.toText(), 4, negative, magnitude);
    const long long units = static_cast<long long>(magnitude);
    return negative ? -units : units;
}

// How a column travels: its type token and declared length, and the form of
// its values.
struct ColumnPlan {
    enum class Form {
        Fixed,     // fixed-length type: the bytes alone
        ByteLen,   // N types, decimal, GUID: a one-byte length, 0 for NULL
        ShortLen,  // (n)char, (n)varchar, (var)binary: a two-byte length, 0xFFFF for NULL
        Plp,       // (n)varchar(max), varbinary(max) from TDS 7.2 on
        TextPtr,   // text, ntext, image: text pointer, time stamp, four-byte length
        Variant,   // sql_variant: a four-byte length, 0 for NULL, then the base type and value
    };
    // Points into the ResultSet's columns; plans exist only while sendRows handles that result
    // set.
    const Column* column = nullptr;
    std::uint8_t token = 0;
    Form form = Form::Fixed;
    // Written into the column metadata in the width its form requires: one byte for ByteLen, two
    // for ShortLen and Plp, four for TextPtr and Variant.
    std::uint32_t length = 0;  // declared length in bytes
};

// These are the tokens that planOf gives the char, varchar, nchar, nvarchar, text and ntext
// columns; colmetadata writes the five collation bytes after their length.
bool hasCollation(std::uint8_t token) {
    return token == 0xA7 || token == 0xE7 || token == 0xAF || token == 0xEF || token == 0x23 || token == 0x63;
}

class Session {
public:
    // Each connection gets one Session on its own thread. The Session owns the socket and closes
    // it when destroyed.
    Session(std::shared_ptr<TdsServer::State> st, int fd, int id) : st_(std::move(st)), fd_(fd), id_(id) {}
    ~Session() { ::close(fd_); }

    // Login first, then requests until the client leaves, idles out or the server stops. Any of
    // the listed exceptions ends the session without propagating.
    void run() {
        try {
            if (!login()) return;
            serve();
        } catch (const SessionEnd&) {
        } catch (const DropRequested&) {
        } catch (const std::exception& e) {
            // A request the server cannot read, or a scripted value that does
            // not fit its column: say so, since the client only sees the
            // connection close.
            std::fprintf(stderr, "TdsServer: session %d closed: %s\n", id_, e.what());
        }
        // An orderly close: the driver reports "Unexpected EOF from the
        // server" for the statement under way, and 08S01 after that.
        ::shutdown(fd_, SHUT_RDWR);
    }

private:
    // -- socket --------------------------------------------------------------

    Clock::time_point deadlineIn(std::chrono::milliseconds d) const { return std::min(Clock::now() + d, st_->endOfLife); }

    // Waits until the socket is ready for `events`; false at the deadline.
    bool waitFor(short events, Clock::time_point deadline) {
        // Polls in slices of at most one second, so `stopping` is checked again regularly. The +1
        // ms keeps rounding down from ending a wait early. A readable wakeFd means stop(). POLLHUP
        // counts as ready, so that the following recv sees end of stream and ends the session.
        for (;;) {
            if (st_->stopping) throw SessionEnd{};
            auto now = Clock::now();
            if (now >= deadline) return false;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            pollfd p[2] = {{fd_, events, 0}, {st_->wakeFd, POLLIN, 0}};
            int r = ::poll(p, 2, static_cast<int>(std::min<long long>(ms + 1, 1000)));
            if (r < 0) {
                if (errno == EINTR) continue;
                throw SessionEnd{};
            }
            if (p[1].revents) throw SessionEnd{};
            if (p[0].revents & (POLLERR | POLLNVAL)) throw SessionEnd{};
            if (p[0].revents & (events | POLLHUP)) return true;
        }
    }

    // recv never blocks: waitFor has already seen the socket ready, and MSG_DONTWAIT turns a
    // spurious wake into EAGAIN, which simply waits again. End of stream or a passed deadline ends
    // the session.
    void readExact(std::uint8_t* buf, std::size_t n, Clock::time_point deadline) {
        std::size_t got = 0;
        while (got < n) {
            if (!waitFor(POLLIN, deadline)) throw SessionEnd{};
            ssize_t r = ::recv(fd_, buf + got, n - got, MSG_DONTWAIT);
            if (r == 0) throw SessionEnd{};
            if (r < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                throw SessionEnd{};
            }
            got += static_cast<std::size_t>(r);
        }
    }

    // Every chunk gets a fresh 60-second deadline, capped at endOfLife. MSG_NOSIGNAL makes a peer
    // that has gone away produce an error here instead of a SIGPIPE.
    void sendAll(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            if (!waitFor(POLLOUT, deadlineIn(std::chrono::seconds(60)))) throw SessionEnd{};
            ssize_t r = ::send(fd_, p, n, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (r < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                throw SessionEnd{};
            }
            p += r;
            n -= static_cast<std::size_t>(r);
        }
    }

    // The header's length is big-endian in bytes 2 and 3 and counts the header itself; for
    // example, 0x10 0x00 is 4096 bytes in all and 4088 of payload. The wait for the first header
    // byte uses the caller's deadline.
    Packet readPacket(Clock::time_point deadline) {
        std::uint8_t h[8];
        readExact(h, 8, deadline);
        Packet pk;
        pk.type = h[0];
        pk.status = h[1];
        std::size_t len = (std::size_t(h[2]) << 8) | h[3];
        if (len < 8) throw ProtocolError("packet shorter than its header");
        pk.data.resize(len - 8);
        // Once a packet has started, the rest of it is due promptly.
        readExact(pk.data.data(), pk.data.size(), deadlineIn(std::chrono::seconds(30)));
        return pk;
    }

    // A whole message (packets up to the one marked end-of-message);
    // nullopt when nothing arrived before the deadline.
    std::optional<Packet> readMessage(Clock::time_point deadline) {
        // Bit 0x01 of the status marks the end of a message. The joined payload is capped at 64
        // MiB. An attention inside a multi-packet message is returned alone, and the partial
        // message is dropped.
        if (!waitFor(POLLIN, deadline)) return std::nullopt;
        Packet msg = readPacket(deadline);
        while (!(msg.status & 0x01)) {
            Packet more = readPacket(deadlineIn(std::chrono::seconds(30)));
            if (more.type == PKT_ATTENTION) {
                // The client gave up on the message it was sending.
                return more;
            }
            msg.data.insert(msg.data.end(), more.data.begin(), more.data.end());
            msg.status = more.status;
            if (msg.data.size() > (64u << 20)) throw ProtocolError("message too large");
        }
        return msg;
    }

    // Whether an attention has arrived while a reply is being sent.
    bool attentionArrived() {
        // A zero-timeout poll, so sending rows never stalls here. Any request other than an
        // attention while a reply is going out is a protocol error that ends the session.
        pollfd p = {fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return false;
        std::optional<Packet> pk = readMessage(deadlineIn(std::chrono::seconds(30)));
        if (!pk) return false;
        if (pk->type == PKT_ATTENTION) {
            noteAttention();
            return true;
        }
        throw ProtocolError("request received while a reply was being sent");
    }

    // Counts the cancel and records it as an Attention request with empty text, not from the
    // driver.
    void noteAttention() {
        std::lock_guard lock(st_->mu);
        st_->cancels++;
        st_->requests.push_back({Request::Kind::Attention, "", id_, false, {}});
    }

    // -- replies -------------------------------------------------------------

    // A reply message: tokens are collected and sent in packets of the
    // negotiated size as they fill up.
    class Out {
    public:
        // Tokens are written to `w`; flushFull sends each complete packet as soon as it is full,
        // and end() sends the rest marked as last.
        explicit Out(Session& s) : s_(s) {}
        Writer w;

        // With 4096-byte packets, room is 4088. A 10000-byte buffer sends two packets and keeps
        // 1824 bytes; exactly 8176 bytes sends one and keeps 4088, because the test is strictly
        // greater.
        void flushFull() {
            const std::size_t room = s_.packetSize_ - 8;
            std::size_t at = 0;
            // Keep at least one byte back so that the last packet is never empty.
            while (w.size() - at > room) {
                send(w.buf.data() + at, room, false);
                at += room;
            }
            if (at) w.buf.erase(w.buf.begin(), w.buf.begin() + static_cast<std::ptrdiff_t>(at));
        }
        void end() {
            flushFull();
            send(w.buf.data(), w.size(), true);
            w.buf.clear();
        }
        // Whether anything of the message has been written.
        bool started() const { return packetId_ != 1 || !w.buf.empty(); }

    private:
        // Bytes 4 and 5 carry 50 plus the session id, and the packet id is a uint8 that wraps
        // after 255.
        void send(const std::uint8_t* p, std::size_t n, bool last) {
            std::vector<std::uint8_t> pk(8 + n);
            pk[0] = PKT_REPLY;
            pk[1] = last ? 0x01 : 0x00;
            pk[2] = static_cast<std::uint8_t>((n + 8) >> 8);
            pk[3] = static_cast<std::uint8_t>((n + 8) & 0xff);
            pk[4] = static_cast<std::uint8_t>((50 + s_.id_) >> 8);
            pk[5] = static_cast<std::uint8_t>((50 + s_.id_) & 0xff);
            pk[6] = packetId_++;
            pk[7] = 0;
            std::memcpy(pk.data() + 8, p, n);
            s_.sendAll(pk.data(), pk.size());
        }
        Session& s_;
        std::uint8_t packetId_ = 1;
    };

    // Versions compare as the big-endian numbers the login carries, so every 7.2 to 7.4 value
    // agreed in answerLogin passes.
    bool tds72() const { return tdsVersion_ >= 0x72000000; }

    // The token length is patched in afterwards, since the two B_VARCHAR texts vary in size.
    void envchange(Writer& w, std::uint8_t type, const std::string& now, const std::string& before) {
        w.u8(TOK_ENVCHANGE);
        std::size_t at = w.size();
        w.u16(0);
        w.u8(type);
        w.bVarchar(now);
        w.bVarchar(before);
        w.patchU16(at, static_cast<std::uint16_t>(w.size() - at - 2));
    }

    // Length: the type byte, the two length bytes, and the data of both values.
    void envchangeBytes(Writer& w, std::uint8_t type, const std::uint8_t* now, std::uint8_t nowLen,
                        const std::uint8_t* before, std::uint8_t beforeLen) {
        w.u8(TOK_ENVCHANGE);
        w.u16(static_cast<std::uint16_t>(3 + nowLen + beforeLen));
        w.u8(type);
        w.u8(nowLen);
        w.bytes(now, nowLen);
        w.u8(beforeLen);
        w.bytes(before, beforeLen);
    }

    // The class alone picks ERROR or INFO. The length is patched at the end. The line number is
    // four bytes from TDS 7.2 on and two below it.
    void message(Writer& w, const Message& m) {
        w.u8(m.cls > 10 ? TOK_ERROR : TOK_INFO);
        std::size_t at = w.size();
        w.u16(0);
        w.u32(static_cast<std::uint32_t>(m.number));
        w.u8(static_cast<std::uint8_t>(m.state));
        w.u8(static_cast<std::uint8_t>(m.cls));
        w.usVarchar(m.text);
        w.bVarchar(serverName_);
        w.bVarchar(m.procName);
        if (tds72())
            w.u32(static_cast<std::uint32_t>(m.line));
        else
            w.u16(static_cast<std::uint16_t>(m.line));
        w.patchU16(at, static_cast<std::uint16_t>(w.size() - at - 2));
    }

    // SQL Server leaves the "transaction in progress" bit (0x4) clear, in a transaction or not.
    void done(Writer& w, std::uint8_t token, std::uint16_t status, std::uint16_t curCmd, long long count) {
        w.u8(token);
        w.u16(status);
        w.u16(curCmd);
        // The row count is eight bytes from TDS 7.2 on and four below it.
        if (tds72())
            w.u64(static_cast<std::uint64_t>(count));
        else
            w.u32(static_cast<std::uint32_t>(count));
    }

    // BEGIN TRAN: the outermost one starts the transaction (and tells the
    // client its descriptor); inner ones only count.
    void beginTransaction(Writer& w) {
        // Only the outermost BEGIN takes a new descriptor from nextTran_ and sends it,
        // little-endian, as the new value; nested ones only raise the count. Both publish the new
        // count.
        if (session_.tranCount++ == 0) {
            tran_ = nextTran_++;
            std::uint8_t d[8];
            for (int i = 0; i < 8; ++i) d[i] = static_cast<std::uint8_t>(tran_ >> (8 * i));
            envchangeBytes(w, ENV_BEGINTRAN, d, 8, nullptr, 0);
        }
        publishState();
    }

    // COMMIT ends the transaction at the outermost level; ROLLBACK (and
    // `whole`) at any level. False when none is open.
    bool endTransaction(Writer& w, bool commit, bool whole = false) {
        // Example with tranCount 2: COMMIT lowers it to 1 and sends nothing; ROLLBACK, or `whole`,
        // sets 0 and sends the old descriptor as the value before.
        if (session_.tranCount == 0) return false;
        session_.tranCount = commit && !whole ? session_.tranCount - 1 : 0;
        if (session_.tranCount == 0) {
            std::uint8_t d[8];
            for (int i = 0; i < 8; ++i) d[i] = static_cast<std::uint8_t>(tran_ >> (8 * i));
            envchangeBytes(w, commit ? ENV_COMMITTRAN : ENV_ROLLBACKTRAN, nullptr, 0, d, 8);
            tran_ = 0;
        }
        publishState();
        return true;
    }

    // The error of a USE of a database that does not exist.
    static Message noDatabase(const std::string& name) {
        // Class 16, so message() sends it as an ERROR token.
        return {911, sql::noDatabaseText(name), 16, 1, "", 1};
    }

    // USE: the database becomes the current one, and the client is told
    // (ENVCHANGE and message 5701, as SQL Server does). A database that does
    // not exist gives back the error, unsent, and changes nothing.
    std::optional<Message> useDatabase(Writer& w, const std::string& name) {
        // The catalog spelling wins: with the default list, "use NORTHWIND" reports "Northwind" in
        // both the ENVCHANGE and the 5701 text.
        std::optional<std::string> db = st_->findDatabase(name);
        if (!db) return noDatabase(name);
        std::string before = database_;
        database_ = *db;
        envchange(w, ENV_DATABASE, database_, before);
        message(w, {5701, "Changed database context to '" + database_ + "'.", 0, 1, "", 1});
        publishState();
        return std::nullopt;
    }

    // A COMMIT or ROLLBACK with no transaction open.
    static Message noTransaction(bool commit) {
        return {commit ? 3902 : 3903,
                std::string("The ") + (commit ? "COMMIT" : "ROLLBACK") +
                    " TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                16, 1, "", 1};
    }

    // SET TEXTSIZE: 0 goes back to the default, anything below it is the largest.
    void setTextSize(long long size) {
        // Examples: 0 gives 4096, 100 gives 100, and -5 or anything above 2147483647 gives
        // 2147483647.
        const long long largest = 2147483647;
        textSize_ = size == 0 ? kDefaultTextSize : std::size_t(size < 0 || size > largest ? largest : size);
    }

    // The last session to publish wins: currentDatabase and tranCount show that session's state,
    // not that of every session.
    void publishState() {
        std::lock_guard lock(st_->mu);
        st_->currentDatabase = database_;
        st_->tranCount = session_.tranCount;
    }

    // -- login ---------------------------------------------------------------

    bool login() {
        // The first message may wait up to the idle limit. The prelogin is optional; after one,
        // the login must follow within 60 seconds.
        std::optional<Packet> msg = readMessage(deadlineIn(st_->idleLimit));
        if (!msg) return false;
        if (msg->type == PKT_PRELOGIN) {
            answerPrelogin(*msg);
            msg = readMessage(deadlineIn(std::chrono::seconds(60)));
            if (!msg) return false;
        }
        if (msg->type != PKT_LOGIN7) throw ProtocolError("expected a login");
        return answerLogin(*msg);
    }

    void answerPrelogin(const Packet& pk) {
        // Only checked for form: the answer does not depend on what the client offers.
        Reader r(pk.data);
        // Each option header is five bytes: a token, then an offset and a length, which are
        // skipped. At most 32 headers are read, up to the 0xFF terminator.
        for (int i = 0; i < 32; ++i) {
            std::uint8_t option = r.u8();
            if (option == 0xFF) break;
            r.skip(4);
        }
        // VERSION, ENCRYPTION (not supported), INSTOPT, THREADID, MARS.
        const std::uint8_t options[] = {0, 1, 2, 3, 4};
        const std::uint16_t lengths[] = {6, 1, 1, 4, 1};
        Writer w;
        // Five headers of five bytes plus the terminator make 26, so the first option's data
        // begins at offset 26, and each later one follows the lengths before it.
        std::uint16_t offset = 5 * 5 + 1;
        for (int i = 0; i < 5; ++i) {
            w.u8(options[i]);
            w.u16be(offset);
            w.u16be(lengths[i]);
            offset = static_cast<std::uint16_t>(offset + lengths[i]);
        }
        w.u8(0xFF);
        w.u8(15); w.u8(0); w.u16be(2000); w.u16(0);  // 15.0.2000
        w.u8(2);                                      // ENCRYPT_NOT_SUP
        w.u8(0);                                      // instance name: none
        w.u32(0);                                     // thread id
        w.u8(0);                                      // no MARS
        // packetSize_ is still the default 4096 here, since nothing has been negotiated yet.
        Out out(*this);
        out.w = std::move(w);
        out.end();
    }

    bool answerLogin(const Packet& pk) {
        Reader r(pk.data);
        Login login;
        login.session = id_;
        // Fixed-offset fields of the login record come first; flags3 is read straight from byte 27
        // of the payload instead of through the reader.
        r.u32();  // length
        login.tdsVersion = r.u32();
        std::uint32_t requestedPacket = r.u32();
        r.skip(4 + 4 + 4);  // client version, pid, connection id
        r.skip(4);          // option flags 1 and 2, type flags, option flags 3
        const std::uint8_t flags3 = pk.data.size() > 27 ? pk.data[27] : 0;
        r.skip(4 + 4);      // time zone, LCID
        auto field = [&](std::string& out) {
            // Each variable field is an offset and a character count, read relative to the start
            // of the login payload.
            std::uint16_t ib = r.u16(), cch = r.u16();
            out = Reader(pk.data).ucs2At(ib, cch);
        };
        field(login.hostName);
        field(login.user);
        std::uint16_t ibPassword = r.u16(), cchPassword = r.u16();
        field(login.appName);
        std::string serverName;
        field(serverName);
        r.skip(4);  // extension
        std::string library;
        field(library);
        field(login.language);
        field(login.database);
        // The password offset and length come from the client, so they are checked against the
        // payload before the bytes are copied.
        if (ibPassword > pk.data.size() || std::size_t(cchPassword) * 2 > pk.data.size() - ibPassword)
            throw ProtocolError("password outside the login");
        std::vector<std::uint8_t> pw(pk.data.begin() + ibPassword, pk.data.begin() + ibPassword + cchPassword * 2);
        // Each byte is XORed with 0xA5 and then has its nibbles swapped, which reverses the
        // encoding that LOGIN7 applies to passwords.
        for (auto& b : pw) {
            b ^= 0xA5;
            b = static_cast<std::uint8_t>((b << 4) | (b >> 4));
        }
        login.password = Reader(pw).ucs2(cchPassword);

        // Versions 7.1 to 7.4; anything newer is answered as 7.4.
        std::uint32_t v = login.tdsVersion;
        // Examples: 0x730A0003 stays; any other 7.3 becomes 0x730B0003; any 7.2 becomes
        // 0x72090002; anything below becomes 0x71000001. A nonzero highestVersion then lowers the
        // result if it is higher.
        if (v >= 0x74000000) v = 0x74000004;
        else if (v >= 0x73000000) v = (v == 0x730A0003 ? v : 0x730B0003);
        else if (v >= 0x72000000) v = 0x72090002;
        else v = 0x71000001;
        std::uint32_t highest;
        {
            std::lock_guard lock(st_->mu);
            highest = st_->highestVersion;
        }
        if (highest && v > highest) v = highest;
        tdsVersion_ = v;
        login.agreedVersion = v;

        if (login.database.empty()) login.database = "master";
        std::string user, password;
        std::uint32_t forcedPacket;
        {
            std::lock_guard lock(st_->mu);
            user = st_->user;
            password = st_->password;
            serverName_ = st_->serverName;
            forcedPacket = st_->packetSize;
        }
        // The forced size wins, then the client's request, then 4096, all clamped to 512..32767: a
        // request of 0 gives 4096, and 65536 gives 32767.
        const std::uint32_t asked = forcedPacket ? forcedPacket : requestedPacket ? requestedPacket : 4096;
        packetSize_ = std::clamp<std::uint32_t>(asked, 512, 32767);
        login.packetSize = static_cast<std::uint32_t>(packetSize_);
        Out out(*this);
        Writer& w = out.w;
        // With no list of databases, this may add the login's database to the named ones.
        // Acceptance needs the user, the password and an existing database.
        std::optional<std::string> db = st_->findDatabase(login.database);
        login.accepted = login.user == user && login.password == password && db.has_value();
        {
            std::lock_guard lock(st_->mu);
            st_->logins.push_back(login);
        }
        if (!login.accepted) {
            // Error 4060 goes out only when the credentials were right but the database is
            // missing; 18456 follows in either case.
            if (login.user == user && login.password == password) {
                message(w, {4060, "Cannot open database \"" + login.database + "\" requested by the login. The login failed.",
                            11, 1, "", 1});
            }
            message(w, {18456, "Login failed for user '" + login.user + "'.", 14, 1, "", 1});
            done(w, TOK_DONE, DONE_ERROR, 0, 0);
            out.end();
            // The DONE carries DONE_ERROR. Returning false makes run() shut the connection after
            // this reply.
            return false;
        }

        // Success answers with the ENVCHANGE and message tokens that SQL Server sends at login
        // (database, collation, language, the LOGINACK, packet size), then a final DONE.
        database_ = *db;
        envchange(w, ENV_DATABASE, database_, "master");
        message(w, {5701, "Changed database context to '" + database_ + "'.", 0, 2, "", 1});
        envchangeBytes(w, ENV_COLLATION, kCollation, 5, nullptr, 0);
        envchange(w, ENV_LANGUAGE, "us_english", "");
        message(w, {5703, "Changed language setting to us_english.", 0, 1, "", 1});
        w.u8(TOK_LOGINACK);
        std::size_t at = w.size();
        w.u16(0);
        w.u8(1);  // T-SQL
        // The agreed version goes out big-endian, as the client sent it.
        w.u32be(tdsVersion_);
        w.bVarchar("Microsoft SQL Server");
        w.u8(15); w.u8(0); w.u8(2000 >> 8); w.u8(2000 & 0xff);
        w.patchU16(at, static_cast<std::uint16_t>(w.size() - at - 2));
        envchange(w, ENV_PACKETSIZE, std::to_string(packetSize_), "4096");
        // FEATUREEXTACK is sent only from TDS 7.4 on, and only when the client set bit 0x10 of
        // flags3; it holds only its terminator.
        if (tdsVersion_ >= 0x74000000 && (flags3 & 0x10)) {
            // Feature extensions asked for: none taken.
            w.u8(TOK_FEATUREEXTACK);
            w.u8(0xFF);
        }
        done(w, TOK_DONE, DONE_FINAL, 0, 0);
        out.end();
        publishState();
        return true;
    }

    // -- requests ------------------------------------------------------------

    void serve() {
        // Each message is answered in full before the next is read. An idle gap longer than
        // idleLimit ends the session quietly.
        for (;;) {
            std::optional<Packet> msg = readMessage(deadlineIn(st_->idleLimit));
            if (!msg) return;  // idle too long
            switch (msg->type) {
            case PKT_BATCH: answerBatch(*msg); break;
            case PKT_TRANSACTION: answerTransaction(*msg); break;
            case PKT_RPC: answerRpc(*msg); break;
            case PKT_ATTENTION: {
                // Nothing was running: acknowledge all the same.
                noteAttention();
                Out out(*this);
                done(out.w, TOK_DONE, DONE_ATTN, 0, 0);
                out.end();
                break;
            }
            default: throw ProtocolError("unknown request");
            }
        }
    }

    // From TDS 7.2 on, requests begin with an ALL_HEADERS block whose four-byte total counts
    // itself. Seeking to that total skips the block, since it starts at offset 0.
    void skipAllHeaders(Reader& r) {
        if (!tds72()) return;
        std::uint32_t total = r.u32();
        if (total < 4) throw ProtocolError("bad header block");
        r.seek(total);
    }

    // `fromDriver` marks requests that statements() leaves out.
    void record(Request::Kind kind, const std::string& text, bool fromDriver) {
        std::lock_guard lock(st_->mu);
        st_->requests.push_back({kind, text, id_, fromDriver, {}});
    }

    // Whether a batch is the driver's own housekeeping: the first request of
    // the session, written as FreeTDS writes it ("set textsize 65536 ").
    bool driverHousekeeping(const std::string& sql) {
        // A batch counts as housekeeping only before any other request of the session. The regex
        // must match the raw text exactly, so "SET TEXTSIZE 65536" in capitals does not count.
        if (sawRequest_) return false;
        static const std::regex textSize(R"re(set textsize \d+ ?)re");
        return std::regex_match(sql, textSize);
    }

    // Below TDS 7.2 the driver ends transactions with batches: they are
    // recorded as the transaction requests they stand for from 7.2 on.
    static std::optional<std::pair<Request::Kind, const char*>> transactionBatch(const std::string& sql) {
        using K = Request::Kind;
        // Only these exact texts count as transaction batches. They are recorded under the name of
        // the transaction request, but still answered as ordinary batches.
        if (sql == "BEGIN TRANSACTION") return std::pair{K::BeginTransaction, "BEGIN TRANSACTION"};
        if (sql == "IF @@TRANCOUNT > 0 COMMIT BEGIN TRANSACTION")
            return std::pair{K::CommitTransaction, "COMMIT TRANSACTION"};
        if (sql == "IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION" || sql == "IF @@TRANCOUNT > 0 ROLLBACK")
            return std::pair{K::RollbackTransaction, "ROLLBACK TRANSACTION"};
        return std::nullopt;
    }

    void answerBatch(const Packet& pk) {
        // The batch text is the rest of the payload as UCS-2, two bytes per character.
        Reader r(pk.data);
        skipAllHeaders(r);
        std::string sql = r.ucs2(r.left() / 2);
        bool fromDriver = driverHousekeeping(sql);
        if (!fromDriver) sawRequest_ = true;
        // From TDS 7.2 on, the driver sends transaction requests instead, so this mapping applies
        // only below 7.2.
        const auto tran = tds72() ? std::nullopt : transactionBatch(sql);
        if (tran)
            record(tran->first, tran->second, false);
        else
            record(Request::Kind::Batch, sql, fromDriver);
        // A procedure called by a batch answers as one called by RPC: its
        // statements end with DONEINPROC, then its return status and DONEPROC.
        answerStatement(sql, sql::procedureCall(sql), fromDriver);
    }

    // The reply to a batch, or to the statement a procedure call carries:
    // the script's, the server's own, or the failure of an unscripted one.
    void answerStatement(const std::string& sql, bool inProc, bool fromDriver = false) {
        // The order is fixed: a script rule, then a built-in statement (unless refused for its
        // USE), then the default reply, then the unscripted error. Housekeeping gets an empty
        // reply in place of the default, so it never fails as unscripted.
        if (auto reply = st_->lookup(sql)) return answer(sql, *reply, inProc);
        if (auto statements = sql::builtInBatch(sql)) {
            if (auto refused = refusal(sql)) return answer(sql, *refused, inProc, false);
            return answerBuiltIn(*statements, inProc);
        }
        std::shared_ptr<const Reply> def;
        if (fromDriver) {
            def = std::make_shared<const Reply>();
        } else {
            std::lock_guard lock(st_->mu);
            def = st_->defaultReply;
        }
        if (def) return answer(sql, *def, inProc);
        answer(sql, unscripted(sql), inProc, false);
    }

    Reply unscripted(const std::string& sql) const {
        std::string head = sql::normalize(sql);
        // The head is cut to 80 bytes, then moved back past any UTF-8 continuation bytes, so that
        // it never splits a character before the "..." is added.
        if (head.size() > 80) {
            std::size_t cut = 80;
            while (cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80) --cut;  // whole characters
            head = head.substr(0, cut) + "...";
        }
        return Reply::error(kUnscripted, serverName_ + " has no reply scripted for: " + head);
    }

    // A batch of statements the server understands by itself.
    void answerBuiltIn(const std::vector<sql::BuiltIn>& statements, bool inProc) {
        Out out(*this);
        Writer& w = out.w;
        // Each statement ends with its own DONE, with DONE_MORE on all but the last, and on every
        // one inside a procedure, where DONEPROC ends the reply.
        const std::uint8_t doneToken = inProc ? TOK_DONEINPROC : TOK_DONE;
        bool anyError = false;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const sql::BuiltIn& b = statements[i];
            const std::uint16_t more = (i + 1 == statements.size() && !inProc) ? 0 : DONE_MORE;
            bool failed = false;
            switch (b.kind) {
            case sql::BuiltIn::Kind::Use:
                // A refused USE sends error 911, fails the statement, and leaves the current
                // database as it was.
                if (std::optional<Message> refused = useDatabase(w, b.database)) {
                    message(w, *refused);
                    failed = true;
                }
                break;
            case sql::BuiltIn::Kind::Begin: beginTransaction(w); break;
            case sql::BuiltIn::Kind::TextSize: setTextSize(b.value); break;
            case sql::BuiltIn::Kind::XactAbort: session_.xactAbort = b.value != 0; break;
            case sql::BuiltIn::Kind::Commit:
            case sql::BuiltIn::Kind::Rollback: {
                const bool commit = b.kind == sql::BuiltIn::Kind::Commit;
                // A guarded COMMIT or ROLLBACK (for example, one under an IF @@TRANCOUNT test)
                // does nothing when no transaction is open, and does not fail.
                if (!endTransaction(w, commit) && !b.guarded) {
                    message(w, noTransaction(commit));
                    failed = true;
                }
                break;
            }
            case sql::BuiltIn::Kind::TranCount: {
                // Answers with a one-row result holding the session's count and its own
                // DONE_COUNT; the continue skips the generic DONE below.
                ResultSet rs;
                rs.columns = {{"", Type::Int, 0, 18, 0, false}};
                rs.rows = {{session_.tranCount}};
                long long sent = 0;
                sendRows(out, rs, sent);
                done(w, doneToken, DONE_COUNT | more, sql::cmd::Select, sent);
                continue;
            }
            }
            anyError = anyError || failed;
            done(w, doneToken, (failed ? DONE_ERROR : 0) | more, 0, 0);
        }
        if (inProc) finishProc(w, anyError);
        out.end();
    }

    // Ends the reply to a procedure call.
    void finishProc(Writer& w, bool error) {
        // The return status is always 0. After an sp_prepare or sp_prepexec, the handle follows as
        // the call's output parameter, and returnHandle_ is cleared so that only one reply carries
        // it.
        w.u8(TOK_RETURNSTATUS);
        w.u32(0);
        if (returnHandle_) {
            // The handle of the prepared statement, as the output parameter
            // the call began with.
            returnHandle_ = false;
            w.u8(TOK_RETURNVALUE);
            w.u16(0);
            w.bVarchar("");
            w.u8(0x01);
            if (tds72())
                w.u32(0);
            else
                w.u16(0);
            w.u16(0x0009);
            w.u8(0x26);
            w.u8(4);
            w.u8(4);
            w.u32(static_cast<std::uint32_t>(handle_));
        }
        done(w, TOK_DONEPROC, error ? DONE_ERROR : DONE_FINAL, 0, 0);
    }

    // A cancel arrived: the interrupted reply ends where it stopped (with a
    // DONE when nothing of it was sent yet: a reply is never left out), and
    // the acknowledgement follows in a message of its own.
    void acknowledgeCancel(Out& interrupted) {
        // A pending handle is dropped with the cancel. The interrupted message always ends with
        // its last packet, and the DONE_ATTN acknowledgement goes in a separate message after it.
        returnHandle_ = false;
        if (!interrupted.started()) done(interrupted.w, TOK_DONE, DONE_FINAL, 0, 0);
        interrupted.end();
        Out ack(*this);
        done(ack.w, TOK_DONE, DONE_ATTN, 0, 0);
        ack.end();
    }

    // The reply of a batch SQL Server refuses whole for its USE statements
    // (sql::useRefusal).
    std::optional<Reply> refusal(const std::string& sql) {
        // The check asks findDatabase whether each named database exists, so with no list of
        // databases it may add names to the catalog.
        const auto r = sql::useRefusal(sql, [&](const std::string& name) { return st_->findDatabase(name).has_value(); });
        if (!r) return std::nullopt;
        return Reply::error(r->number, r->text, r->cls);
    }

    // A scripted reply (or the failure of an unscripted statement, with
    // `scripted` false: nothing of that batch is taken as run).
    void answer(const std::string& sql, const Reply& reply, bool inProc, bool scripted = true) {
        // The drop comes before any check or output, so nothing of the reply reaches the client.
        if (reply.action() == Reply::Action::DropConnection) throw DropRequested{};
        // As on SQL Server, a batch that makes a procedure, function or
        // trigger with a USE in its body, or that uses a database that does
        // not exist, fails as a whole before any of it runs.
        if (scripted)
            if (auto refused = refusal(sql)) return answer(sql, *refused, inProc, false);
        const std::uint8_t doneToken = inProc ? TOK_DONEINPROC : TOK_DONE;
        Out out(*this);
        Writer& w = out.w;
        // The items of the reply, each answering a statement of the batch, and
        // how the batch runs against them (sql::walk).
        const bool hang = reply.action() == Reply::Action::HangUntilCancelled;
        const auto& items = reply.items();
        const std::vector<sql::Answer> answers = answersOf(reply);
        sql::Plan plan;
        // One step list per item, plus a final one for after the last item. Replies that are
        // unscripted or refused keep these lists empty, so none of their statements run.
        plan.steps.resize(items.size() + 1);
        if (scripted) {
            // walk matches the batch's statements to the items and decides which USE, transaction
            // and setting changes run before each item. A script mistake it reports ends the
            // session with a ProtocolError.
            plan = sql::walk(sql, answers, reply.failingStatement(), session_,
                             [&](const std::string& name) { return st_->findDatabase(name).has_value(); });
            if (!plan.misuse.empty()) throw ProtocolError(plan.misuse);
            if (plan.refused) plan.steps.assign(items.size() + 1, {});
        }
        bool anyError = false;
        bool rolledBack = false;
        // The first failure under XACT_ABORT-style rollback (plan.rollsBack) ends the whole
        // transaction once; later failures only set anyError.
        auto failed = [&] {
            anyError = true;
            if (plan.rollsBack && !rolledBack) endTransaction(w, false, true);
            rolledBack = true;
        };
        const std::vector<std::uint16_t> commands = sql::statementCommands(sql);
        const std::uint16_t firstCommand = commands.empty() ? sql::cmd::None : commands.front();
        std::size_t nextCommand = 0;
        // Each count takes the next INSERT, UPDATE or DELETE of the batch. For example, "UPDATE a;
        // SELECT 1; DELETE b" with two counts reports Update, then Delete. When none remain, the
        // first command of the batch is used.
        auto rowCountCommand = [&] {
            while (nextCommand < commands.size()) {
                const std::uint16_t c = commands[nextCommand++];
                if (c == sql::cmd::Insert || c == sql::cmd::Update || c == sql::cmd::Delete) return c;
            }
            return firstCommand;
        };

        // A failing message's DONE is held back until the next token, so that one DONE_ERROR
        // follows all the messages of that statement.
        bool pendingError = false;
        bool open = false;  // the statement hangs inside its last result
        long long openRows = 0;
        // What runs after the last item; a change that sends no DONE of its
        // own (a transaction's, XACT_ABORT, TEXTSIZE) goes before that item,
        // so that the reply ends with it.
        auto quiet = [](const sql::Step& m) {
            return m.kind != sql::Step::Kind::Use && m.kind != sql::Step::Kind::ExecUse &&
                   m.kind != sql::Step::Kind::ExecBack && m.kind != sql::Step::Kind::ExecRefused &&
                   m.kind != sql::Step::Kind::NoTransaction;
        };
        // When every step after the last item is quiet, those steps move in front of the last
        // item, so that the final DONE stays the last token of the reply.
        if (!items.empty() && std::all_of(plan.steps.back().begin(), plan.steps.back().end(), quiet)) {
            auto& last = plan.steps[items.size() - 1];
            last.insert(last.end(), plan.steps.back().begin(), plan.steps.back().end());
            plan.steps.back().clear();
        }
        const bool movesAfter = !plan.steps.back().empty();  // after the last item
        std::optional<std::string> beforeExec;  // the database an EXEC's USE moved from
        // Runs the steps in front of one item. It first sends a held-back error DONE; ExecBack
        // does nothing unless an EXEC's USE has moved the database.
        auto move = [&](const std::vector<sql::Step>& steps) {
            using K = sql::Step::Kind;
            for (const sql::Step& m : steps) {
                if (m.kind == K::ExecBack && !beforeExec) continue;
                if (pendingError) {
                    done(w, doneToken, DONE_ERROR | DONE_MORE, firstCommand, 0);
                    pendingError = false;
                }
                switch (m.kind) {
                case K::ExecRefused:
                    // The text of the EXEC is refused whole: the EXEC fails.
                    message(w, noDatabase(m.database));
                    anyError = true;
                    done(w, TOK_DONEINPROC, DONE_ERROR | DONE_MORE, sql::cmd::None, 0);
                    break;
                case K::NoTransaction:
                    message(w, noTransaction(m.value != 0));
                    anyError = pendingError = true;
                    break;
                case K::ExecBack:
                    envchange(w, ENV_DATABASE, *beforeExec, database_);
                    database_ = *beforeExec;
                    beforeExec.reset();
                    publishState();
                    break;
                case K::Use:
                case K::ExecUse: {
                    const std::string was = database_;
                    useDatabase(w, m.database);
                    // Only the first USE inside an EXEC records where to return to, so that
                    // ExecBack restores the database the EXEC began in.
                    if (m.kind == K::ExecUse && !beforeExec) beforeExec = was;
                    done(w, m.kind == K::ExecUse ? TOK_DONEINPROC : doneToken, DONE_MORE, sql::cmd::None, 0);
                    break;
                }
                case K::Begin: beginTransaction(w); break;
                case K::Commit:
                case K::Rollback: endTransaction(w, m.kind == K::Commit); break;
                case K::XactAbort: session_.xactAbort = m.value != 0; break;
                case K::TextSize: setTextSize(m.value); break;
                }
            }
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool last = i + 1 == items.size();
            // DONE_MORE stays on unless this is the last token of a plain batch: inside a
            // procedure, while hanging, or with steps still to follow, more tokens come after it.
            const std::uint16_t more = (last && !inProc && !hang && !movesAfter) ? 0 : DONE_MORE;
            move(plan.steps[i]);
            if (auto msg = std::get_if<Message>(&items[i].what)) {
                message(w, *msg);
                if (msg->cls > 10) {
                    pendingError = true;
                    failed();
                }
                // Long runs of messages are sent as packets fill, instead of being held until the
                // end.
                out.flushFull();
                continue;
            }
            if (pendingError) {
                done(w, doneToken, DONE_ERROR | DONE_MORE, firstCommand, 0);
                pendingError = false;
            }
            if (auto count = std::get_if<long long>(&items[i].what)) {
                done(w, doneToken, DONE_COUNT | more, rowCountCommand(), *count);
                continue;
            }
            const ResultSet& rs = std::get<ResultSet>(items[i].what);
            long long sent = 0;
            // A cancel during the rows ends the reply through acknowledgeCancel; nothing else of
            // it is sent.
            if (!sendRows(out, rs, sent)) return acknowledgeCancel(out);
            // The hanging statement stays inside its last result: no DONE is sent until a cancel
            // arrives or the wait times out.
            if (hang && last && !(rs.error && rs.error->cls > 10)) {
                open = true;
                openRows = sent;
                break;
            }
            if (rs.error && rs.error->cls > 10) {
                // The statement failed among its rows: no count.
                message(w, *rs.error);
                failed();
                done(w, doneToken, DONE_ERROR | more, sql::cmd::Select, 0);
            } else {
                done(w, doneToken, DONE_COUNT | more, sql::cmd::Select, sent);
            }
        }
        // A closing DONE is needed when steps run after the last item, when the last item was a
        // message (which ends its statement), or when an empty reply does not hang. For example,
        // Reply::error alone sends the ERROR and then this DONE with DONE_ERROR.
        if (!open && (movesAfter || (items.empty() ? !hang : std::holds_alternative<Message>(items.back().what)))) {
            move(plan.steps.back());
            done(w, doneToken, (pendingError ? DONE_ERROR : 0) | (inProc || hang ? DONE_MORE : 0), firstCommand, 0);
        }
        if (hang) {
            // Nothing more is sent, nor flushed, until the client cancels.
            std::optional<Packet> pk = readMessage(deadlineIn(st_->hangLimit));
            if (pk && pk->type != PKT_ATTENTION) throw ProtocolError("request received while one was running");
            if (pk) {
                noteAttention();
                return acknowledgeCancel(out);
            }
            // No cancel came: the statement ends.
            const std::uint16_t more = inProc ? DONE_MORE : 0;
            if (open)
                done(w, doneToken, DONE_COUNT | more, sql::cmd::Select, openRows);
            else
                done(w, doneToken, more, firstCommand, 0);
        }
        if (inProc) finishProc(w, anyError);
        out.end();
    }

    // -- result sets ---------------------------------------------------------

    ColumnPlan planOf(const Column& c, const ResultSet& rs) const {
        // Not-null columns of fixed types go out as fixed bytes. Nullable ones use the N-type
        // token, with a one-byte length per value and 0 for NULL.
        ColumnPlan p;
        p.column = &c;
        auto fixedOrN = [&](std::uint8_t fixed, std::uint8_t n, std::uint32_t bytes) {
            p.token = c.nullable ? n : fixed;
            p.form = c.nullable ? ColumnPlan::Form::ByteLen : ColumnPlan::Form::Fixed;
            p.length = bytes;
        };
        // The longest value of a column, in bytes (0 for generated rows).
        auto longest = [&] {
            std::size_t most = 0;
            const std::size_t col = static_cast<std::size_t>(&c - rs.columns.data());
            if (!rs.generator)
                for (const Row& row : rs.rows)
                    if (col < row.size() && !row[col].isNull()) most = std::max(most, textBytes(c.type, row[col]).size());
            return most;
        };
        auto textOrImage = [&](Type t) {
            p.form = ColumnPlan::Form::TextPtr;
            p.token = t == Type::NText ? 0x63 : t == Type::Text ? 0x23 : 0x22;
            // text and image declare 0x7FFFFFFF bytes, ntext one less.
            p.length = t == Type::NText ? 0x7FFFFFFE : 0x7FFFFFFF;
        };
        switch (c.type) {
        case Type::Int: fixedOrN(0x38, 0x26, 4); break;
        case Type::SmallInt: fixedOrN(0x34, 0x26, 2); break;
        case Type::TinyInt: fixedOrN(0x30, 0x26, 1); break;
        case Type::BigInt: fixedOrN(0x7F, 0x26, 8); break;
        case Type::Bit: fixedOrN(0x32, 0x68, 1); break;
        case Type::Float: fixedOrN(0x3E, 0x6D, 8); break;
        case Type::Real: fixedOrN(0x3B, 0x6D, 4); break;
        case Type::Money: fixedOrN(0x3C, 0x6E, 8); break;
        case Type::SmallMoney: fixedOrN(0x7A, 0x6E, 4); break;
        case Type::DateTime: fixedOrN(0x3D, 0x6F, 8); break;
        case Type::SmallDateTime: fixedOrN(0x3A, 0x6F, 4); break;
        case Type::Decimal:
            p.token = 0x6A;
            p.form = ColumnPlan::Form::ByteLen;
            p.length = static_cast<std::uint32_t>(decimalLength(c.precision));
            break;
        case Type::UniqueIdentifier:
            p.token = 0x24;
            p.form = ColumnPlan::Form::ByteLen;
            p.length = 16;
            break;
        case Type::Char:
        case Type::NChar:
        case Type::Binary: {
            const std::uint32_t unit = c.type == Type::NChar ? 2 : 1;
            std::uint32_t bytes = static_cast<std::uint32_t>(c.size) * unit;
            // A missing size takes the longest value, but at least one character's bytes.
            // Generated rows cannot be measured, so they need a declared size.
            if (c.size <= 0) {
                if (rs.generator) throw std::invalid_argument("column " + c.name + ": (n)char and binary need a size");
                bytes = std::max<std::uint32_t>(static_cast<std::uint32_t>(longest()), unit);
            }
            if (bytes > 8000) throw std::invalid_argument("column " + c.name + ": longer than 8000 bytes");
            p.token = c.type == Type::Char ? 0xAF : c.type == Type::NChar ? 0xEF : 0xAD;
            p.form = ColumnPlan::Form::ShortLen;
            p.length = bytes;
            break;
        }
        case Type::NVarChar:
        case Type::VarChar:
        case Type::VarBinary: {
            const int unit = c.type == Type::NVarChar ? 2 : 1;
            const int limit = 8000 / unit;
            int chars = c.size;
            // A size of 0 means max when some value is longer than 8000 bytes, and otherwise the
            // full limit, for example 4000 characters (8000 bytes) for nvarchar. A negative size
            // means max.
            if (chars == 0) chars = longest() > std::size_t(8000) ? -1 : limit;
            if (chars > limit) throw std::invalid_argument("column " + c.name + ": longer than 8000 bytes; -1 is max");
            p.token = c.type == Type::NVarChar ? 0xE7 : c.type == Type::VarChar ? 0xA7 : 0xA5;
            if (chars > 0) {
                p.form = ColumnPlan::Form::ShortLen;
                p.length = static_cast<std::uint32_t>(chars * unit);
            } else if (tds72()) {
                p.form = ColumnPlan::Form::Plp;
                p.length = 0xFFFF;
            } else {
                // Below TDS 7.2 there are no max types: SQL Server sends them as text.
                textOrImage(c.type == Type::NVarChar ? Type::NText : c.type == Type::VarChar ? Type::Text : Type::Image);
            }
            break;
        }
        case Type::Text:
        case Type::NText:
        case Type::Image: textOrImage(c.type); break;
        case Type::Variant:
            p.token = 0x62;
            p.form = ColumnPlan::Form::Variant;
            // The declared length of every sql_variant column.
            p.length = 8009;
            break;
        }
        return p;
    }

    void colmetadata(Writer& w, const std::vector<ColumnPlan>& plans) {
        // Each column writes its user type (four bytes from TDS 7.2 on, two below), flags that
        // differ only with nullability, the token, type details for its form, then its name.
        w.u8(TOK_COLMETADATA);
        w.u16(static_cast<std::uint16_t>(plans.size()));
        for (const ColumnPlan& p : plans) {
            const Column& c = *p.column;
            if (tds72())
                w.u32(0);
            else
                w.u16(0);
            w.u16(c.nullable ? 0x0009 : 0x0008);
            w.u8(p.token);
            switch (p.form) {
            case ColumnPlan::Form::Fixed: break;
            case ColumnPlan::Form::ByteLen:
                w.u8(static_cast<std::uint8_t>(p.length));
                if (c.type == Type::Decimal) {
                    w.u8(static_cast<std::uint8_t>(c.precision));
                    w.u8(static_cast<std::uint8_t>(c.scale));
                }
                break;
            case ColumnPlan::Form::ShortLen:
            case ColumnPlan::Form::Plp:
                w.u16(static_cast<std::uint16_t>(p.length));
                if (hasCollation(p.token)) w.bytes(kCollation, 5);
                break;
            case ColumnPlan::Form::TextPtr:
                w.u32(p.length);
                if (hasCollation(p.token)) w.bytes(kCollation, 5);
                // The table the column comes from: none.
                if (tds72())
                    w.u8(0);
                else
                    w.u16(0);
                break;
            case ColumnPlan::Form::Variant: w.u32(p.length); break;
            }
            w.bVarchar(c.name);
        }
    }

    // The bytes of a value of a type other than character and binary.
    static std::string scalarBytes(const Column& c, const Value& v) {
        // Negative integers keep their two's-complement bytes in the given width, so -1 as a
        // smallint goes out as FF FF.
        std::string b;
        switch (c.type) {
        case Type::Int: littleEndian(b, static_cast<std::uint64_t>(v.toInt()), 4); break;
        case Type::SmallInt: littleEndian(b, static_cast<std::uint64_t>(v.toInt()), 2); break;
        case Type::TinyInt: littleEndian(b, static_cast<std::uint64_t>(v.toInt()), 1); break;
        case Type::BigInt: littleEndian(b, static_cast<std::uint64_t>(v.toInt()), 8); break;
        case Type::Bit: b.push_back(v.toBool() ? 1 : 0); break;
        case Type::Float: {
            double d = v.toDouble();
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            littleEndian(b, bits, 8);
            break;
        }
        case Type::Real: {
            float f = static_cast<float>(v.toDouble());
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            littleEndian(b, bits, 4);
            break;
        }
        case Type::Money: {
            // The high four bytes first.
            const std::uint64_t units = static_cast<std::uint64_t>(moneyUnits(v));
            // For example, 1.0000 gives 10000 units: four zero bytes, then 10000 little-endian.
            littleEndian(b, units >> 32, 4);
            littleEndian(b, units & 0xFFFFFFFFu, 4);
            break;
        }
        case Type::SmallMoney: littleEndian(b, static_cast<std::uint64_t>(moneyUnits(v)), 4); break;
        case Type::DateTime: {
            std::int32_t days;
            std::uint32_t ticks;
            parseDateTime(v.toText(), days, ticks);
            littleEndian(b, static_cast<std::uint32_t>(days), 4);
            littleEndian(b, ticks, 4);
            break;
        }
        case Type::SmallDateTime: {
            // Days since 1900 and minutes since midnight, to the nearest minute.
            std::int32_t days;
            std::uint32_t ticks;
            parseDateTime(v.toText(), days, ticks);
            // Adding 9000 ticks (30 seconds) before dividing by 18000 ticks per minute rounds to
            // the nearest minute, so 23:59:30.000 reaches 1440 minutes and moves to the next day.
            std::uint32_t minutes = (ticks + 300 * 30) / (300 * 60);  // 29.998 s down, 29.999 s up
            if (minutes >= 24 * 60) {
                minutes -= 24 * 60;
                ++days;
            }
            if (days < 0 || days > 0xFFFF) throw std::invalid_argument("out of the range of smalldatetime: " + v.toText());
            littleEndian(b, static_cast<std::uint32_t>(days), 2);
            littleEndian(b, minutes, 2);
            break;
        }
        case Type::Decimal: {
            const int len = decimalLength(c.precision);
            bool negative;
            unsigned __int128 mag;
            parseDecimal(v.toText(), c.scale, negative, mag);
            // The sign byte is 1 for positive and 0 for negative, and the magnitude follows
            // little-endian. For example, precision 10, scale 2 and "1.5" give 01, then 150 in
            // eight bytes.
            b.push_back(negative ? 0 : 1);
            for (int i = 0; i < len - 1; ++i) b.push_back(static_cast<char>(static_cast<std::uint8_t>(mag >> (8 * i))));
            break;
        }
        case Type::UniqueIdentifier: {
            std::uint8_t g[16];
            if (!parseGuid(v.toText(), g)) throw std::invalid_argument("not a GUID: " + v.toText());
            b.assign(reinterpret_cast<const char*>(g), 16);
            break;
        }
        default: break;
        }
        return b;
    }

    // A sql_variant value: its base type, the properties of that type and
    // the value, after the four-byte length of the three.
    void variant(Writer& w, const Value& v) {
        // Integers that fit in 32 bits go as int and others as bigint; doubles as float; booleans
        // as bit. Everything else goes as nvarchar text, with the collation and a declared maximum
        // of 256 or 8000 bytes as its properties.
        std::uint8_t base = 0;
        std::string props, data;
        switch (v.kind()) {
        case Value::Kind::Int: {
            const long long i = v.toInt();
            const bool small = i >= INT32_MIN && i <= INT32_MAX;
            base = small ? 0x38 : 0x7F;
            littleEndian(data, static_cast<std::uint64_t>(i), small ? 4 : 8);
            break;
        }
        case Value::Kind::Double: base = 0x3E; data = scalarBytes({"", Type::Float}, v); break;
        case Value::Kind::Bool: base = 0x32; data.push_back(v.toBool() ? 1 : 0); break;
        default: {
            base = 0xE7;
            data = utf16Bytes(v.toText());
            if (data.size() > 8000) throw std::invalid_argument("a sql_variant holds 8000 bytes at most");
            props.assign(reinterpret_cast<const char*>(kCollation), 5);
            littleEndian(props, data.size() <= 256 ? 256 : 8000, 2);  // nvarchar(128) or nvarchar(4000)
            break;
        }
        }
        w.u32(static_cast<std::uint32_t>(2 + props.size() + data.size()));
        w.u8(base);
        w.u8(static_cast<std::uint8_t>(props.size()));
        w.bytes(props);
        w.bytes(data);
    }

    void value(Writer& w, const ColumnPlan& p, const Value& v) {
        const Column& c = *p.column;
        using Form = ColumnPlan::Form;
        // A NULL in a not-null fixed column cannot be encoded, so it throws and run() ends the
        // session with the message.
        if (v.isNull()) {
            switch (p.form) {
            case Form::Fixed: throw std::invalid_argument("NULL in the NOT NULL column " + c.name);
            case Form::ByteLen: w.u8(0); break;
            case Form::ShortLen: w.u16(0xFFFF); break;
            case Form::Plp: w.u64(~0ULL); break;
            case Form::TextPtr: w.u8(0); break;
            case Form::Variant: w.u32(0); break;
            }
            return;
        }
        if (p.form == Form::Variant) return variant(w, v);
        if (!isCharacterOrBinary(c.type)) {
            const std::string b = scalarBytes(c, v);
            if (p.form == Form::ByteLen) w.u8(static_cast<std::uint8_t>(b.size()));
            w.bytes(b);
            return;
        }
        std::string b = textBytes(c.type, v);
        // TEXTSIZE applies only to the max and text forms, in bytes. UTF-16 columns are cut to an
        // even size, so a text size of 4095 keeps 4094 bytes.
        if ((p.form == Form::Plp || p.form == Form::TextPtr) && b.size() > textSize_) {
            const bool utf16 = c.type == Type::NVarChar || c.type == Type::NText;
            b.resize(utf16 ? textSize_ & ~std::size_t(1) : textSize_);
        }
        switch (p.form) {
        case Form::ShortLen:
            // The length is checked before padding. char pads with blanks, nchar with UTF-16
            // blanks, and binary with zeros, up to the declared length.
            if (b.size() > p.length)
                throw std::invalid_argument("a value longer than its column " + c.name + ": " + v.toText().substr(0, 40));
            // Fixed-length types are padded: blanks, or zeros for binary.
            if (c.type == Type::Char) b.resize(p.length, ' ');
            if (c.type == Type::NChar)
                for (std::size_t k = b.size(); k < p.length; k += 2) b += std::string(" \0", 2);
            if (c.type == Type::Binary) b.resize(p.length, '\0');
            w.u16(static_cast<std::uint16_t>(b.size()));
            w.bytes(b);
            break;
        case Form::Plp:
            // The total length comes first, then the data in one chunk, then a zero-length
            // terminator; an empty value sends only the total 0 and the terminator.
            w.u64(b.size());
            if (!b.empty()) {
                w.u32(static_cast<std::uint32_t>(b.size()));
                w.bytes(b);
            }
            w.u32(0);
            break;
        case Form::TextPtr: {
            static const std::uint8_t textPointer[16] = {0x54, 0x6F, 0x6C, 0x76, 0x65, 0x6B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            w.u8(16);
            w.bytes(textPointer, 16);
            w.u64(0);  // time stamp
            w.u32(static_cast<std::uint32_t>(b.size()));
            w.bytes(b);
            break;
        }
        default: break;
        }
    }

    // Sends a result's metadata and rows, up to its error if it has one;
    // false when the client cancelled.
    bool sendRows(Out& out, const ResultSet& rs, long long& sent) {
        // Metadata first, then the rows. A failing error lowers the count to errorAfterRow. The
        // loop runs to i == count, so that a warning placed at or after the last row still goes
        // out. Missing cells are sent as NULL. The client is checked for a cancel only when the
        // buffer has passed one packet and been flushed.
        std::vector<ColumnPlan> plans;
        for (const Column& c : rs.columns) plans.push_back(planOf(c, rs));
        colmetadata(out.w, plans);
        std::size_t count = rs.generator ? rs.generatedRows : rs.rows.size();
        // An error ends the result; a warning (class 10 or less) goes out
        // among the rows, which go on after it.
        const Message* warning = rs.error && rs.error->cls <= 10 ? &*rs.error : nullptr;
        if (rs.error && !warning) count = std::min(count, rs.errorAfterRow);
        if (rs.encoded) return sendEncodedRows(out, rs, plans, count, sent);
        Row scratch;
        for (std::size_t i = 0; i <= count; ++i) {
            if (warning && i == std::min(rs.errorAfterRow, count)) message(out.w, *warning);
            if (i == count) break;
            const Row* row = &scratch;
            if (rs.generator) {
                scratch.assign(plans.size(), Value());
                rs.generator(i, scratch);
            } else {
                row = &rs.rows[i];
            }
            out.w.u8(TOK_ROW);
            for (std::size_t c = 0; c < plans.size(); ++c) value(out.w, plans[c], c < row->size() ? (*row)[c] : Value());
            ++sent;
            if (out.w.size() > packetSize_) {
                out.flushFull();
                if (attentionArrived()) return false;
            }
        }
        return true;
    }

    // The rows of an encodeOnce result: encoded on its first send for this
    // TDS version and text size, then copied out a few packets at a time.
    bool sendEncodedRows(Out& out, const ResultSet& rs, const std::vector<ColumnPlan>& plans, std::size_t count,
                         long long& sent) {
        // The key includes the row count, so the same result cut by a different errorAfterRow is
        // cached on its own. Encoding happens under the cache's mutex; the state lock is taken
        // inside it only to count the encoding.
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        {
            std::lock_guard<std::mutex> lock(rs.encoded->mutex);
            auto& kept = rs.encoded->bytes[{tdsVersion_, count, textSize_}];
            if (!kept) {
                Writer w;
                Row scratch;
                for (std::size_t i = 0; i < count; ++i) {
                    const Row* row = &scratch;
                    if (rs.generator) {
                        scratch.assign(plans.size(), Value());
                        rs.generator(i, scratch);
                    } else {
                        row = &rs.rows[i];
                    }
                    w.u8(TOK_ROW);
                    for (std::size_t c = 0; c < plans.size(); ++c)
                        value(w, plans[c], c < row->size() ? (*row)[c] : Value());
                }
                kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(w.buf));
                std::lock_guard stateLock(st_->mu);
                st_->encodings++;
            }
            bytes = kept;
        }
        // The cached bytes go out eight packets at a time, with a check for a cancel after each
        // chunk; `sent` is set only when every chunk has gone out.
        const std::size_t chunk = packetSize_ * 8;
        for (std::size_t at = 0; at < bytes->size(); at += chunk) {
            out.w.bytes(bytes->data() + at, std::min(chunk, bytes->size() - at));
            out.flushFull();
            if (attentionArrived()) return false;
        }
        sent = static_cast<long long>(count);
        return true;
    }

    // Transaction manager requests: begin, commit and rollback.
    void answerTransaction(const Packet& pk) {
        // Any transaction request counts as a real request, so a later housekeeping batch is not
        // recognized. The reply is always a single DONE_FINAL, even when nothing was open.
        Reader r(pk.data);
        skipAllHeaders(r);
        const std::uint16_t type = r.u16();
        Out out(*this);
        Writer& w = out.w;
        sawRequest_ = true;
        switch (type) {
        case 5:  // begin
            record(Request::Kind::BeginTransaction, "BEGIN TRANSACTION", false);
            // A begin while a transaction is open changes nothing, but is still recorded.
            if (session_.tranCount == 0) beginTransaction(w);
            break;
        case 7:    // commit
        case 8: {  // rollback
            const bool commit = type == 7;
            record(commit ? Request::Kind::CommitTransaction : Request::Kind::RollbackTransaction,
                   commit ? "COMMIT TRANSACTION" : "ROLLBACK TRANSACTION", false);
            std::uint8_t flags = 0;
            if (r.left()) r.bVarchar();  // transaction name
            if (r.left()) flags = r.u8();
            // Commit and rollback here end the whole transaction at any depth, and a missing one
            // is not an error. Flag bit 0x01 begins a new transaction right away.
            endTransaction(w, commit, true);
            if (flags & 0x01) beginTransaction(w);  // and begin a new one
            break;
        }
        default:
            record(Request::Kind::Rpc, "transaction request " + std::to_string(type), false);
            break;
        }
        done(w, TOK_DONE, DONE_FINAL, 0, 0);
        out.end();
    }

    // Remote procedure calls. The driver calls sp_executesql, sp_prepexec,
    // sp_prepare / sp_execute / sp_unprepare for statements with bound
    // parameters: each is recorded and answered as the statement it carries
    // (preparing and unpreparing count as the driver's own requests). Other
    // procedures get the reply scripted for "EXEC <name>".
    void answerRpc(const Packet& pk) {
        // The procedure comes either as a name or, after a length of 0xFFFF, as a numeric id.
        // Parameters are read until the byte that starts another call in the same message; only
        // the first call is answered.
        Reader r(pk.data);
        skipAllHeaders(r);
        std::string proc;
        const std::uint16_t nameLen = r.u16();
        int procId = 0;
        if (nameLen == 0xFFFF)
            procId = r.u16();
        else
            proc = r.ucs2(nameLen);
        r.u16();  // option flags
        std::vector<wire::RpcParam> params;
        while (r.left() > 0) {
            const std::uint8_t next = pk.data[r.pos()];
            if (next == 0x80 || next == 0xFF || next == 0xFE) break;  // another call follows
            params.push_back(wire::readRpcParam(r, tds72()));
        }
        static const char* const known[] = {"",
                                            "sp_cursor",
                                            "sp_cursoropen",
                                            "sp_cursorprepare",
                                            "sp_cursorexecute",
                                            "sp_cursorprepexec",
                                            "sp_cursorunprepare",
                                            "sp_cursorfetch",
                                            "sp_cursoroption",
                                            "sp_cursorclose",
                                            "sp_executesql",
                                            "sp_prepare",
                                            "sp_execute",
                                            "sp_prepexec",
                                            "sp_prepexecrpc",
                                            "sp_unprepare"};
        // Ids 1 to 15 index this table; other ids leave `proc` empty.
        if (proc.empty() && procId > 0 && procId < 16) proc = known[procId];
        const std::string name = lower(proc);
        // A missing or NULL parameter reads as an empty string.
        auto text = [&](std::size_t i) { return i < params.size() ? params[i].value.value_or("") : std::string(); };
        auto valuesFrom = [&](std::size_t first) {
            std::vector<std::optional<std::string>> v;
            for (std::size_t i = first; i < params.size(); ++i) v.push_back(params[i].value);
            return v;
        };
        sawRequest_ = true;
        Out out(*this);
        // Prepare and unprepare are recorded as driver requests under the statement they name.
        // sp_prepare takes the statement from parameter 2 and returns a new handle. sp_unprepare
        // names the handle in parameter 0; an unknown handle is recorded as "EXEC sp_unprepare".
        if (name == "sp_prepare" || name == "sp_unprepare") {
            if (name == "sp_prepare") {
                handle_ = nextHandle_++;
                prepared_[handle_] = text(2);
                record(Request::Kind::Rpc, text(2), true);
                returnHandle_ = true;
            } else {
                const long long h = std::atoll(text(0).c_str());
                record(Request::Kind::Rpc, prepared_.count(h) ? prepared_[h] : "EXEC sp_unprepare", true);
                prepared_.erase(h);
            }
            finishProc(out.w, false);
            out.end();
            return;
        }
        std::string sql;
        std::vector<std::optional<std::string>> values;
        // sp_executesql carries the statement in parameter 0 and its declarations in 1, so values
        // start at 2. sp_prepexec has handle, declarations and statement, so values start at 3,
        // and its new handle is returned. sp_execute takes its handle from parameter 0, and an
        // unknown handle ends the session.
        if (name == "sp_executesql") {
            sql = text(0);
            values = valuesFrom(2);
        } else if (name == "sp_prepexec") {
            sql = text(2);
            values = valuesFrom(3);
            handle_ = nextHandle_++;
            prepared_[handle_] = sql;
            returnHandle_ = true;
        } else if (name == "sp_execute") {
            const long long h = std::atoll(text(0).c_str());
            auto it = prepared_.find(h);
            if (it == prepared_.end()) throw ProtocolError("execution of an unknown prepared statement");
            sql = it->second;
            values = valuesFrom(1);
        } else {
            sql = "EXEC " + proc;
            values = valuesFrom(0);
        }
        {
            // The request is recorded with its parameter values, then answered as a statement
            // inside a procedure.
            std::lock_guard lock(st_->mu);
            Request req{Request::Kind::Rpc, sql, id_, false, {}};
            req.parameters = std::move(values);
            st_->requests.push_back(std::move(req));
        }
        answerStatement(sql, true);
    }

    std::shared_ptr<TdsServer::State> st_;
    int fd_;
    int id_;
    // The version used until the login agrees on one.
    std::uint32_t tdsVersion_ = 0x74000004;
    // The packet size used for the prelogin answer, before the login sets the negotiated size.
    std::size_t packetSize_ = 4096;
    std::string database_ = "master";
    std::string serverName_ = "TDSTEST";
    // The session's TEXTSIZE: text, ntext, image and the max types are cut
    // to it, in bytes, as SQL Server cuts them.
    static constexpr std::size_t kDefaultTextSize = 4096;
    std::size_t textSize_ = kDefaultTextSize;
    sql::Session session_;    // XACT_ABORT and @@TRANCOUNT
    // 0 while no transaction is open; descriptors count up from nextTran_, starting at 1.
    std::uint64_t tran_ = 0;  // the descriptor of the open transaction
    std::uint64_t nextTran_ = 1;
    bool sawRequest_ = false;
    std::map<long long, std::string> prepared_;  // statements of the session's prepared handles
    long long nextHandle_ = 1;
    // The handle that the next finishProc returns when returnHandle_ is set.
    long long handle_ = 0;
    bool returnHandle_ = false;  // the procedure's reply ends with the handle
};

}  // namespace

// ---------------------------------------------------------------------------
// The server

TdsServer::TdsServer() : state_(std::make_shared<State>()) {}

// The server stops, and joins its threads, before the shared state can go away.
TdsServer::~TdsServer() { stop(); }

// Does nothing while already running. The limits are copied into the state so that sessions read
// them without touching the server object.
void TdsServer::start() {
    State& st = *state_;
    if (st.listenFd >= 0) return;
    st.hangLimit = hangLimit;
    st.idleLimit = sessionIdleLimit;
    st.endOfLife = Clock::now() + lifetimeLimit;
    st.stopping = false;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back for port().
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(fd, 16) < 0) {
        int e = errno;
        ::close(fd);
        throw std::runtime_error("bind/listen: " + std::string(std::strerror(e)));
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    st.port = ntohs(addr.sin_port);
    st.listenFd = fd;
    // Non-blocking and never read, so once stop() writes to it, it stays readable for every poll.
    st.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (st.wakeFd < 0) {
        ::close(fd);
        st.listenFd = -1;
        throw std::runtime_error("eventfd: " + std::string(std::strerror(errno)));
    }

    std::shared_ptr<State> shared = state_;
    // Polls once a second, so `stopping` and endOfLife are checked regularly. Each session thread
    // keeps a copy of the shared pointer. Threads are kept until stop() joins them, even after
    // their sessions end.
    st.acceptor = std::thread([shared] {
        State& s = *shared;
        // Bounded: ends at stop() or when the server's lifetime is over.
        while (!s.stopping && Clock::now() < s.endOfLife) {
            pollfd p[2] = {{s.listenFd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
            int r = ::poll(p, 2, 1000);
            if (r <= 0 || p[1].revents) continue;
            int client = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            int nodelay = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
            int id;
            {
                std::lock_guard lock(s.mu);
                id = ++s.sessions;
            }
            std::lock_guard lock(s.threadsMu);
            s.sessionThreads.emplace_back([shared, client, id] { Session(shared, client, id).run(); });
        }
    });
}

// Sets `stopping`, wakes every poll through the eventfd, and joins the acceptor, then every
// session; each ends within its next waitFor. A later start() creates a new eventfd and can run
// again.
void TdsServer::stop() {
    State& st = *state_;
    if (st.listenFd < 0) return;
    st.stopping = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(st.wakeFd, &one, sizeof one);
    if (st.acceptor.joinable()) st.acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(st.threadsMu);
        threads.swap(st.sessionThreads);
    }
    for (auto& t : threads) t.join();
    ::close(st.listenFd);
    ::close(st.wakeFd);
    st.listenFd = st.wakeFd = -1;
}

// 0 before the first start().
std::uint16_t TdsServer::port() const { return state_->port; }

// The password is braced, so that characters such as ';' in it survive. The TDS version is added
// only when one is given.
std::string TdsServer::odbcConnectionString(const std::string& database, const std::string& tdsVersion) const {
    std::lock_guard lock(state_->mu);
    return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(state_->port) + ";UID=" + state_->user +
           ";PWD={" + state_->password + "};DATABASE=" + database +
           (tdsVersion.empty() ? std::string() : ";TDS_Version=" + tdsVersion) + ";ClientCharset=UTF-8;";
}

// Affects only later logins; sessions already open keep the credentials they were checked with.
void TdsServer::acceptLogin(std::string user, std::string password) {
    std::lock_guard lock(state_->mu);
    state_->user = std::move(user);
    state_->password = std::move(password);
}

// An empty list returns to the mode where every database exists.
void TdsServer::setDatabases(std::vector<std::string> names) {
    std::lock_guard lock(state_->mu);
    state_->databases = std::move(names);
}

void TdsServer::setServerName(std::string name) {
    std::lock_guard lock(state_->mu);
    state_->serverName = std::move(name);
}

// 0 lets the client's requested size stand.
void TdsServer::setPacketSize(std::uint32_t bytes) {
    std::lock_guard lock(state_->mu);
    state_->packetSize = bytes;
}

// 0 removes the cap; otherwise it is compared with the agreed version as a plain number.
void TdsServer::setHighestTdsVersion(std::uint32_t version) {
    std::lock_guard lock(state_->mu);
    state_->highestVersion = version;
}

// Checked against an empty session in which every database exists, so that a reply that leaves
// unclear which statement fails is rejected at once, and not when a client sends the text. The
// text is stored normalized.
void TdsServer::on(std::string sql, Reply reply) {
    // A reply that leaves open which statement fails is the script's mistake.
    const std::string misuse =
        sql::walk(sql, answersOf(reply), reply.failingStatement(), {}, [](const std::string&) { return true; }).misuse;
    if (!misuse.empty()) throw std::logic_error("TdsServer::on: " + misuse);
    std::lock_guard lock(state_->mu);
    state_->rules.push_back({sql::normalize(sql), std::nullopt, std::make_shared<const Reply>(std::move(reply))});
}

// Patterns are not checked against the reply; they are matched whole against the normalized text
// of each request.
void TdsServer::on(std::regex pattern, Reply reply) {
    std::lock_guard lock(state_->mu);
    state_->rules.push_back({"", std::move(pattern), std::make_shared<const Reply>(std::move(reply))});
}

// Replaces any earlier default; unscripted statements then get this reply instead of failing.
void TdsServer::setDefaultReply(Reply reply) {
    std::lock_guard lock(state_->mu);
    state_->defaultReply = std::make_shared<const Reply>(std::move(reply));
}

// Leaves the record of requests and logins as it is.
void TdsServer::clearScript() {
    std::lock_guard lock(state_->mu);
    state_->rules.clear();
    state_->defaultReply = nullptr;
}

// Leaves out driver housekeeping and attentions. Transaction requests appear under the text they
// were recorded with, such as "COMMIT TRANSACTION".
std::vector<std::string> TdsServer::statements() const {
    std::lock_guard lock(state_->mu);
    std::vector<std::string> out;
    for (const Request& r : state_->requests)
        if (!r.fromDriver && r.kind != Request::Kind::Attention) out.push_back(r.text);
    return out;
}

std::vector<Request> TdsServer::requests() const {
    std::lock_guard lock(state_->mu);
    return state_->requests;
}

std::vector<Login> TdsServer::logins() const {
    std::lock_guard lock(state_->mu);
    return state_->logins;
}

// The encoding and session counters are left as they are; only the record and the cancel count are
// cleared.
void TdsServer::clearRecord() {
    std::lock_guard lock(state_->mu);
    state_->requests.clear();
    state_->logins.clear();
    state_->cancels = 0;
}

std::string TdsServer::currentDatabase() const {
    std::lock_guard lock(state_->mu);
    return state_->currentDatabase;
}

// Reflects the session that published its state last.
bool TdsServer::inTransaction() const {
    std::lock_guard lock(state_->mu);
    return state_->tranCount > 0;
}

int TdsServer::tranCount() const {
    std::lock_guard lock(state_->mu);
    return state_->tranCount;
}

int TdsServer::cancelCount() const {
    std::lock_guard lock(state_->mu);
    return state_->cancels;
}

int TdsServer::encodingCount() const {
    std::lock_guard lock(state_->mu);
    return state_->encodings;
}

}  // namespace tdstest
