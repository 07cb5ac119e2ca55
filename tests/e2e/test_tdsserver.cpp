// The scripted TDS server, driven through the real driver (unixODBC +
// FreeTDS) with the raw ODBC API: what the end-to-end tests of the program
// rely on it for.
#include "tdsserver.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tdstest;

namespace {

// One diagnostic record as read back through ODBC: the five-character SQLSTATE, the native error
// number the server sent, and the message text, the two strings already in UTF-8.
struct Diag {
    std::string state;
    long native = 0;
    std::string text;
};

// Converts up to n UTF-16 units and stops early at the first zero unit, so fixed buffers filled by
// the driver can be passed with their full size.
std::string utf8(const SQLWCHAR* w, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n && w[i]; ++i) {
        char32_t cp = w[i];
        // A high surrogate with a unit after it is joined to that unit: 0xD83D, 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the last branch writes as four bytes. A
        // high surrogate in the last position is written alone, as three bytes.
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < n) cp = 0x10000 + ((cp - 0xd800) << 10) + (w[++i] - 0xdc00);
        // Each branch is one UTF-8 length: one byte below 0x80, two below 0x800, three below
        // 0x10000, four above. U+00F1 takes two bytes, 0xC0 | 3 and 0x80 | 0x31, that is C3 B1.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

// Diagnostics through the wide entry point, as UTF-8 (the narrow one gives
// Latin-1 from the driver manager).
std::vector<Diag> diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    // Records are numbered from 1. The loop stops at the first number SQLGetDiagRecW does not
    // succeed on, which is SQL_NO_DATA past the last record, so an empty vector means the handle
    // holds no diagnostics.
    std::vector<Diag> out;
    for (SQLSMALLINT i = 1;; ++i) {
        // Six units: five for the SQLSTATE and one for its terminator.
        SQLWCHAR state[6] = {};
        SQLWCHAR text[2048] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        // The wide call takes the text size in characters. A longer message comes back cut, with
        // SQL_SUCCESS_WITH_INFO, which still counts as success here.
        SQLRETURN rc = SQLGetDiagRecW(type, h, i, state, &native, text, 2048, &len);
        if (!SQL_SUCCEEDED(rc)) break;
        out.push_back({utf8(state, 5), native, utf8(text, 2048)});
    }
    return out;
}

// Returns the first record with that native number, or nullptr when there is none. The pointer
// refers into diags.
const Diag* findNative(const std::vector<Diag>& diags, long native) {
    for (const Diag& d : diags)
        if (d.native == native) return &d;
    return nullptr;
}

// One line per record, with state, native number and text, for the messages of failing assertions.
std::string describe(const std::vector<Diag>& diags) {
    std::string out;
    for (const Diag& d : diags) out += d.state + " " + std::to_string(d.native) + " " + d.text + "\n";
    return out;
}

// Works like findNative, but matches on the SQLSTATE.
const Diag* findState(const std::vector<Diag>& diags, const std::string& state) {
    for (const Diag& d : diags)
        if (d.state == state) return &d;
    return nullptr;
}

// Decodes UTF-8 by its lead byte: one byte below 0x80, two below 0xE0, three below 0xF0, otherwise
// four. The mask 0x3f >> extra keeps the lead byte's payload bits, 0x1F, 0x0F or 0x07. For "€" (E2
// 82 AC) the lead gives 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC. Code
// points from 0x10000 up become a surrogate pair. A sequence cut short by the end of the string
// keeps the bits read so far.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp = c;
        int extra = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
        if (extra) cp = c & (0x3f >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3f);
        i += extra + 1;
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xd800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + ((cp - 0x10000) & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A statement that ran to its end: with or without rows or messages.
bool completes(SQLRETURN rc) { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }

using TextRow = std::vector<std::optional<std::string>>;

// One ODBC connection with one statement handle.
class Conn {
public:
    // The login timeout of 10 seconds bounds how long a connect to a server that does not answer
    // can take.
    explicit Conn(SQLHENV env) {
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    }
    // Frees from the inside out: the statement handle first, then the session, and the connection
    // handle last. ODBC frees a connection handle only once it is disconnected.
    ~Conn() {
        if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (connected) SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    // Copying is deleted because each Conn owns its handles and frees them in its destructor.
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    // Through the wide entry point: the driver manager passes narrow
    // connection strings on byte by byte, which breaks non-ASCII passwords.
    SQLRETURN connect(const std::string& cs) {
        // The u16string keeps a terminating zero after its data, so SQL_NTS can mark the end.
        // SQLWCHAR is a 16-bit unit under unixODBC, hence the cast.
        std::u16string wide = utf16(cs);
        // Receives the completed connection string, which nothing reads afterwards.
        SQLWCHAR out[1024];
        SQLSMALLINT outLen = 0;
        SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS, out,
                                         1024, &outLen, SQL_DRIVER_NOPROMPT);
        // Only a successful connect marks the object connected and allocates the single statement
        // handle. After a failure stmt stays null, so the destructor neither frees it nor
        // disconnects.
        if (SQL_SUCCEEDED(rc)) {
            connected = true;
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        }
        return rc;
    }
    // Returns the raw SQLRETURN so each test can tell SQL_ERROR, SQL_NO_DATA and success apart
    // itself.
    SQLRETURN exec(const std::string& sql) {
        std::u16string wide = utf16(sql);
        return SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
    }
    std::vector<Diag> connDiags() const { return diagnostics(SQL_HANDLE_DBC, dbc); }
    std::vector<Diag> stmtDiags() const { return diagnostics(SQL_HANDLE_STMT, stmt); }

    // Reports on the current result. Zero means a result without columns, such as the row count of
    // an UPDATE.
    SQLSMALLINT columnCount() const {
        SQLSMALLINT n = 0;
        SQLNumResultCols(stmt, &n);
        return n;
    }
    // The rows of the current result, every column as UTF-8 text.
    std::vector<TextRow> fetchText() {
        // Reads rows until SQLFetch stops succeeding, which happens both at SQL_NO_DATA and at an
        // error. The caller looks at stmtDiags to tell the two apart.
        std::vector<TextRow> rows;
        const SQLSMALLINT cols = columnCount();
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            TextRow row;
            for (SQLUSMALLINT c = 1; c <= cols; ++c) {
                std::string value;
                // Each column is read in parts. A part that does not fit returns
                // SQL_SUCCESS_WITH_INFO with 4095 bytes and a terminator, and the loop asks again.
                // The part that completes the value returns SQL_SUCCESS. A 9000-byte value comes
                // in parts of 4095, 4095 and 810 bytes.
                char buf[4096];
                SQLLEN ind = 0;
                SQLRETURN rc;
                while ((rc = SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA) {
                    // NULL shows on the first call. A failing call also ends the column, and a
                    // column whose first call fails is kept as an empty string.
                    if (!SQL_SUCCEEDED(rc) || ind == SQL_NULL_DATA) break;
                    // SQLGetData leaves buf zero-terminated, so it is appended as a C string.
                    value += buf;
                    if (rc == SQL_SUCCESS) break;
                }
                // The indicator from the last call decides: SQL_NULL_DATA makes the column
                // std::nullopt.
                if (ind == SQL_NULL_DATA)
                    row.push_back(std::nullopt);
                else
                    row.push_back(value);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::string catalog() const {
        SQLWCHAR buf[256] = {};
        SQLINTEGER len = 0;
        // The buffer length is given in bytes, 512 for 256 wide units. The tests compare this
        // catalog with the server's spelling and with TdsServer::currentDatabase.
        SQLGetConnectAttrW(dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len);
        return utf8(buf, 256);
    }

    // The handles are public so tests can call ODBC on them directly.
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Set only by a successful connect; the destructor disconnects only when it is true.
    bool connected = false;
};

class TdsServerTest : public ::testing::Test {
protected:
    // SQL_ATTR_ODBC_VERSION must be set on an environment before a connection handle is allocated
    // from it. Every test starts with a running server that accepts one login, tolvek with a
    // non-ASCII password. Each test adds its own rules and settings.
    void SetUp() override {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        server.acceptLogin("tolvek", "Contraseña#1");
        server.start();
    }
    // The test body's connections are destroyed before TearDown runs, so the environment is freed
    // last, with no connection left on it.
    void TearDown() override {
        server.stop();
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    // Uses EXPECT rather than ASSERT so that a failed connect still returns the Conn, with the
    // first connection diagnostic in the failure message. Callers check connected themselves.
    std::unique_ptr<Conn> connect(const std::string& extra = "", const std::string& database = "master",
                                  const std::string& version = "7.4") {
        auto c = std::make_unique<Conn>(env);
        SQLRETURN rc = c->connect(server.odbcConnectionString(database, version) + extra);
        EXPECT_TRUE(SQL_SUCCEEDED(rc)) << (c->connDiags().empty() ? "" : c->connDiags()[0].text);
        return c;
    }
    // Built by hand so a test can log in as any user with any password. The braces around PWD keep
    // characters such as ';' or '#' inside the value. ClientCharset=UTF-8 has FreeTDS take and
    // return text as UTF-8.
    std::string connectionStringFor(const std::string& user, const std::string& password) const {
        return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(server.port()) + ";UID=" + user +
               ";PWD={" + password + "};DATABASE=master;TDS_Version=7.4;ClientCharset=UTF-8;";
    }

    SQLHENV env = SQL_NULL_HENV;
    TdsServer server;
};

// -- Login --------------------------------------------------------------------

TEST_F(TdsServerTest, AcceptedLoginCarriesTheClientsFields) {
    // APP= sets the application name the login carries, checked below as appName.
    auto c = connect("APP=Tolvek;");
    ASSERT_TRUE(c->connected);
    const auto logins = server.logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].accepted);
    EXPECT_EQ(logins[0].user, "tolvek");
    EXPECT_EQ(logins[0].password, "Contraseña#1");  // de-obfuscated, non-ASCII included
    EXPECT_EQ(logins[0].database, "master");
    EXPECT_EQ(logins[0].appName, "Tolvek");
    // This is the LOGIN7 version field for TDS 7.4. The 4096 below is the packet size recorded for
    // this login.
    EXPECT_EQ(logins[0].tdsVersion, 0x74000004u);
    EXPECT_EQ(logins[0].packetSize, 4096u);
    EXPECT_EQ(c->catalog(), "master");
    EXPECT_EQ(server.currentDatabase(), "master");

    char version[64] = {};
    SQLSMALLINT len = 0;
    // Only the leading two characters of the version string the driver reports for the server are
    // checked.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetInfo(c->dbc, SQL_DBMS_VER, version, sizeof version, &len)));
    EXPECT_EQ(std::string(version).substr(0, 2), "15");
}

TEST_F(TdsServerTest, WrongPasswordOrUserIsRefusedWith18456) {
    // Makes two attempts: the right user with a wrong password, then an unknown user with the
    // right password. Each must fail with native error 18456 and a message that names the user
    // tried.
    for (auto [user, password] : {std::pair<std::string, std::string>{"tolvek", "otra"},
                                  std::pair<std::string, std::string>{"intruso", "Contraseña#1"}}) {
        // A plain Conn is used because TdsServerTest::connect would count the refusal as a test
        // failure.
        Conn c(env);
        SQLRETURN rc = c.connect(connectionStringFor(user, password));
        EXPECT_EQ(rc, SQL_ERROR) << user;
        const auto diags = c.connDiags();
        const Diag* d = findNative(diags, 18456);
        ASSERT_NE(d, nullptr) << user;
        EXPECT_NE(d->text.find("Login failed for user '" + user + "'."), std::string::npos) << d->text;
    }
    // Both refusals are recorded in order, with the password as the client sent it. No statement
    // reached the server.
    const auto logins = server.logins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_FALSE(logins[0].accepted);
    EXPECT_EQ(logins[0].password, "otra");
    EXPECT_FALSE(logins[1].accepted);
    EXPECT_EQ(logins[1].user, "intruso");
    EXPECT_TRUE(server.statements().empty());

    // The right login still gets in afterwards.
    auto ok = connect();
    EXPECT_TRUE(ok->connected);
}

TEST_F(TdsServerTest, LoginToAMissingDatabaseIsRefused) {
    // The list replaces the server's databases. Compras is not in it, so logging in to it fails
    // with native error 4060.
    server.setDatabases({"master", "Ventas"});
    Conn c(env);
    EXPECT_EQ(c.connect(server.odbcConnectionString("Compras")), SQL_ERROR);
    EXPECT_NE(findNative(c.connDiags(), 4060), nullptr);

    // The name matches without regard to case, so "ventas" finds "Ventas", while the catalog
    // reports the listed spelling.
    auto ok = connect("", "ventas");
    ASSERT_TRUE(ok->connected);
    EXPECT_EQ(ok->catalog(), "Ventas");  // the server's spelling
}

// Every protocol version the driver can use logs in and reads typed rows.
class TdsVersionTest : public TdsServerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TdsVersionTest, LogsInAndReadsRows) {
    // Three typed columns, the NVarChar one sized 30, and two rows. The second row is all NULL,
    // written as nullptr.
    server.on("SELECT n, t, d FROM v",
              Reply::rows({{"n", Type::BigInt}, {"t", Type::NVarChar, 30}, {"d", Type::DateTime}},
                          {{-9000000000LL, "versión", "2001-02-03 04:05:06"}, {nullptr, nullptr, nullptr}}));
    auto c = connect("", "master", GetParam());
    ASSERT_TRUE(c->connected);
    // Without a version the driver takes the newest it knows.
    const std::string version = *GetParam() ? GetParam() : "7.4";
    // The top byte of the login's version field names the protocol: 0x74000004 >> 24 is 0x74,
    // which is 0x70 plus the digit after the dot in "7.4". For "7.1" the expected byte is 0x71.
    EXPECT_EQ(server.logins().back().tdsVersion >> 24, 0x70u + (version[2] - '0'));
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT n, t, d FROM v")));
    const auto rows = c->fetchText();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "-9000000000");
    EXPECT_EQ(rows[0][1], "versión");
    // Only the first 19 characters are compared, because fractional seconds may follow.
    EXPECT_EQ(rows[0][2].value_or("").substr(0, 19), "2001-02-03 04:05:06");
    for (const auto& v : rows[1]) EXPECT_FALSE(v.has_value());
    // There is a single result, so nothing follows the rows.
    EXPECT_EQ(SQLMoreResults(c->stmt), SQL_NO_DATA);
    EXPECT_EQ(server.statements(), std::vector<std::string>{"SELECT n, t, d FROM v"});
}

// The driver ends transactions with requests of their own from 7.2 on, and
// with batches before that; the server follows both.
TEST_P(TdsVersionTest, TransactionStateFollowsTheDriver) {
    auto c = connect("", "master", GetParam());
    ASSERT_TRUE(c->connected);
    EXPECT_FALSE(server.inTransaction());
    // Turning autocommit off opens a transaction on the server. Each SQLEndTran leaves one open,
    // and turning autocommit back on ends it.
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(c->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    EXPECT_TRUE(server.inTransaction());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_COMMIT)));
    EXPECT_TRUE(server.inTransaction());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_ROLLBACK)));
    EXPECT_TRUE(server.inTransaction());
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(c->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)));
    EXPECT_FALSE(server.inTransaction());

    // One request for each step, each naming what it does.
    const auto statements = server.statements();
    // The four requests are BEGIN TRANSACTION, COMMIT, ROLLBACK and a final ROLLBACK. Only
    // substrings are checked, since the wording around them is the driver's.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_NE(statements[0].find("BEGIN TRANSACTION"), std::string::npos);
    EXPECT_NE(statements[1].find("COMMIT"), std::string::npos);
    EXPECT_NE(statements[2].find("ROLLBACK"), std::string::npos);
    EXPECT_NE(statements[3].find("ROLLBACK"), std::string::npos);
}

// Each TdsVersionTest test runs five times: once per TDS version and once with no version given.
INSTANTIATE_TEST_SUITE_P(Versions, TdsVersionTest, ::testing::Values("7.1", "7.2", "7.3", "7.4", ""));

// -- Results ------------------------------------------------------------------

TEST_F(TdsServerTest, SeveralResultsAndRowCountsFollowEachOther) {
    // The reply is a chain consumed in order: two rows of one Int column, then a count of 5
    // affected rows, then a second result with two columns and one row.
    server.on("EXEC dbo.informe",
              Reply::rows({{"a", Type::Int}}, {{1}, {2}})
                  .thenRowsAffected(5)
                  .thenRows({{"b", Type::NVarChar}, {"c", Type::Int}}, {{"x", 3}}));
    auto c = connect();
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("EXEC dbo.informe")));
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"1"}, {"2"}}));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLMoreResults(c->stmt)));
    // The row count between the two results is either reported by itself or
    // skipped by the driver; the second result must follow in any case.
    if (c->columnCount() == 0) {
        SQLLEN count = -1;
        SQLRowCount(c->stmt, &count);
        EXPECT_EQ(count, 5);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLMoreResults(c->stmt)));
    }
    EXPECT_EQ(c->columnCount(), 2);
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"x", "3"}}));
    EXPECT_EQ(SQLMoreResults(c->stmt), SQL_NO_DATA);

    // This rule is added later on the same connection and answers with a row count only, so
    // SQLRowCount reads 42 without any fetch.
    server.on("UPDATE dbo.t SET a = 1", Reply::rowsAffected(42));
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("UPDATE dbo.t SET a = 1")));
    SQLLEN count = -1;
    SQLRowCount(c->stmt, &count);
    EXPECT_EQ(count, 42);
}

// A statement the script does not know fails, so that no test passes
// whatever the program sends; rules of both kinds match however the
// statement is spaced.
TEST_F(TdsServerTest, UnscriptedStatementsFailAndAreRecorded) {
    // The pattern rule ignores case and accepts any digits. The exact rule below it covers id 7
    // only.
    server.on(std::regex(R"(SELECT nombre FROM dbo\.clientes WHERE id = \d+)", std::regex::icase),
              Reply::rows({{"nombre", Type::NVarChar}}, {{"patrón"}}));
    server.on("select nombre from dbo.clientes where id = 7", Reply::rows({{"nombre", Type::NVarChar}}, {{"exacta"}}));
    auto c = connect();

    // Extra spaces, a newline and a trailing semicolon still match the exact rule. With both rules
    // matching, the one added later answers.
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("select  nombre\n from dbo.clientes where id = 7;")));
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"exacta"}}));  // the latest rule wins
    // Id 12 matches only the pattern, across CRLF line ends and indentation.
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT nombre\r\n  FROM dbo.clientes WHERE id = 12\r\n")));
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"patrón"}}));

    // 'x' matches neither rule, so the server fails the statement with kUnscripted and quotes its
    // text in the message.
    EXPECT_EQ(c->exec("SELECT nombre FROM dbo.clientes WHERE id = x"), SQL_ERROR);
    const auto diags = c->stmtDiags();
    const Diag* d = findNative(diags, kUnscripted);
    ASSERT_NE(d, nullptr) << describe(diags);
    EXPECT_NE(d->text.find("SELECT nombre FROM dbo.clientes WHERE id = x"), std::string::npos) << d->text;
    // What the server understands by itself needs no script.
    EXPECT_TRUE(completes(c->exec("USE tempdb")));
    // A test may let unscripted statements succeed.
    server.setDefaultReply(Reply());
    EXPECT_TRUE(completes(c->exec("SET NOCOUNT ON")));
    // Reply() carries no result, so the statement leaves no columns.
    EXPECT_EQ(c->columnCount(), 0);

    // statements() keeps each text exactly as sent, in order, including the failed one and the
    // ones the server answered itself.
    EXPECT_EQ(server.statements(),
              (std::vector<std::string>{"select  nombre\n from dbo.clientes where id = 7;",
                                        "SELECT nombre\r\n  FROM dbo.clientes WHERE id = 12\r\n",
                                        "SELECT nombre FROM dbo.clientes WHERE id = x", "USE tempdb", "SET NOCOUNT ON"}));
}

// An error among a result's rows, as when a conversion fails half-way:
// through ODBC it arrives on the fetch that reaches it, after the rows sent
// before it, and the batch goes on to its next result.
TEST_F(TdsServerTest, AnErrorAmongTheRowsArrivesOnTheFetch) {
    // errorAfterRow(2, ...) puts the error after the second of four rows. The trailing 16 and 1 go
    // with the error; the last case of this test shows 10 in the place of 16 making it a warning.
    // A second result of one unnamed column follows.
    server.on("SELECT n FROM t; SELECT 9",
              Reply::rows({{"n", Type::Int}}, {{1}, {2}, {3}, {4}})
                  .errorAfterRow(2, 8134, "Divide by zero error encountered.", 16, 1)
                  .thenRows({{"", Type::Int}}, {{9}}));
    auto c = connect();
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT n FROM t; SELECT 9")));
    SQLINTEGER n = 0;
    SQLLEN ind = 0;
    // A bound column is filled by SQLFetch itself, so each fetch checks n directly.
    SQLBindCol(c->stmt, 1, SQL_C_SLONG, &n, 0, &ind);
    ASSERT_EQ(SQLFetch(c->stmt), SQL_SUCCESS);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(SQLFetch(c->stmt), SQL_SUCCESS);
    EXPECT_EQ(n, 2);
    // The third fetch reaches the error. Whether it returns SQL_ERROR or SQL_NO_DATA is the
    // driver's choice, so only "not SQL_SUCCESS" is required.
    const SQLRETURN rc = SQLFetch(c->stmt);
    EXPECT_NE(rc, SQL_SUCCESS);
    const auto diags = c->stmtDiags();
    const Diag* d = findNative(diags, 8134);
    ASSERT_NE(d, nullptr) << rc << " " << describe(diags);
    EXPECT_NE(d->text.find("Divide by zero error encountered."), std::string::npos) << d->text;
    // SQLSTATE class "01" marks warnings.
    EXPECT_NE(d->state.substr(0, 2), "01");  // an error, not a warning
    // The binding is dropped so that fetchText can read column 1 of the next result through
    // SQLGetData, which ODBC by default does not allow on a bound column.
    SQLFreeStmt(c->stmt, SQL_UNBIND);
    if (rc != SQL_NO_DATA) EXPECT_EQ(SQLFetch(c->stmt), SQL_NO_DATA);  // the rows past the error never came
    // The batch goes on to its second result, SELECT 9.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLMoreResults(c->stmt)));
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"9"}}));

    // A warning among the rows leaves the rest of them coming.
    server.on("SELECT n FROM u", Reply::rows({{"n", Type::Int}}, {{1}, {2}, {3}}).errorAfterRow(1, 50000, "aviso", 10));
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT n FROM u")));
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"1"}, {"2"}, {"3"}}));
}

TEST_F(TdsServerTest, ParameterisedStatementsArriveAsTheirText) {
    // With bound parameters the driver calls sp_executesql; the server
    // answers it like the batch it carries.
    server.on(std::regex(R"(SELECT nombre FROM dbo\.clientes WHERE id = @\w+)"),
              Reply::rows({{"nombre", Type::NVarChar}}, {{"Núñez"}}));
    // The driver gives parameters @-names, so both patterns accept any name where the ? stood.
    server.on(std::regex(R"(UPDATE dbo\.clientes SET nombre = @\w+ WHERE alta < @\w+)"), Reply::rowsAffected(1));
    auto c = connect();
    std::u16string sql = utf16("SELECT nombre FROM dbo.clientes WHERE id = ?");
    // The statement is prepared once and then executed three times, so the same text is sent each
    // time.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepareW(c->stmt, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS)));
    SQLINTEGER id = 7;
    SQLLEN idLen = 0;
    // idLen is read at every SQLExecute, so setting it to SQL_NULL_DATA later sends NULL without
    // binding again.
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(c->stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &idLen)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(c->stmt))) << describe(c->stmtDiags());
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"Núñez"}}));
    // The cursor is closed before each new execution, because ODBC does not execute a statement
    // whose cursor is still open.
    SQLCloseCursor(c->stmt);
    // Executed again with another value, and with a NULL.
    id = -12;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(c->stmt))) << describe(c->stmtDiags());
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"Núñez"}}));
    SQLCloseCursor(c->stmt);
    idLen = SQL_NULL_DATA;
    // This execution sends NULL, and its result is not read.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(c->stmt))) << describe(c->stmtDiags());
    SQLCloseCursor(c->stmt);
    // SQL_RESET_PARAMS drops the SLONG binding, so the two bindings below start from scratch.
    SQLFreeStmt(c->stmt, SQL_RESET_PARAMS);

    // Executed directly, with text and a date.
    SQLWCHAR name[] = {u'Ñ', u'o', u'\0'};
    // SQL_NTS lets the driver find the end at the zero unit. sizeof name is 6 bytes, three 16-bit
    // units.
    SQLLEN nameLen = SQL_NTS;
    // Column size 23 with 3 decimal digits describes a timestamp with milliseconds. The fraction
    // field here is 0.
    SQL_TIMESTAMP_STRUCT when = {2023, 12, 31, 23, 59, 58, 0};
    SQLLEN whenLen = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(c->stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, name,
                                               sizeof name, &nameLen)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(c->stmt, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                               23, 3, &when, 0, &whenLen)));
    std::u16string update = utf16("UPDATE dbo.clientes SET nombre = ? WHERE alta < ?");
    // completes() is used because an UPDATE may report SQL_NO_DATA.
    ASSERT_TRUE(completes(SQLExecDirectW(c->stmt, reinterpret_cast<SQLWCHAR*>(update.data()), SQL_NTS)));

    // Preparing, unpreparing and cancelling what was left unread are the
    // driver's business.
    std::vector<Request> requests;
    // Requests the driver makes on its own and attention signals are set aside. What remains is
    // the program's four executions, all sent as RPC.
    for (const Request& r : server.requests())
        if (!r.fromDriver && r.kind != Request::Kind::Attention) requests.push_back(r);
    std::string all;
    for (const auto& r : requests) all += r.text + " | " + std::to_string(r.parameters.size()) + "\n";
    ASSERT_EQ(requests.size(), 4u) << all;
    for (const auto& r : requests) EXPECT_EQ(r.kind, Request::Kind::Rpc);
    EXPECT_TRUE(requests[0].text.starts_with("SELECT nombre FROM dbo.clientes WHERE id = @")) << requests[0].text;
    // The second execution sends the same text; only the values differ.
    EXPECT_EQ(requests[1].text, requests[0].text);
    EXPECT_EQ(requests[0].parameters, (std::vector<std::optional<std::string>>{"7"}));
    EXPECT_EQ(requests[1].parameters, (std::vector<std::optional<std::string>>{"-12"}));
    // A NULL parameter arrives as std::nullopt, not as an empty string.
    EXPECT_EQ(requests[2].parameters, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(requests[3].text.starts_with("UPDATE dbo.clientes SET nombre = @")) << requests[3].text;
    ASSERT_EQ(requests[3].parameters.size(), 2u);
    EXPECT_EQ(requests[3].parameters[0], "Ño");
    EXPECT_EQ(requests[3].parameters[1].value_or("").substr(0, 19), "2023-12-31 23:59:58");
}

TEST_F(TdsServerTest, TheDriversOwnStatementsAreKeptApart) {
    // With a text size configured the driver sets it right after logging in.
    // Long values are cut at the session's text size, in bytes.
    server.on("SELECT cuerpo FROM largo", Reply::rows({{"cuerpo", Type::NVarChar, -1}}, {{std::string(9000, 'x')}}));
    // TextSize=65536 makes the driver send a SET TEXTSIZE with that number right after login. The
    // server records it as fromDriver and keeps it out of statements().
    auto c = connect("TextSize=65536;");
    ASSERT_TRUE(completes(c->exec("SET TEXTSIZE 1000")));
    const auto requests = server.requests();
    // Two requests are recorded: the driver's, then the program's SET TEXTSIZE 1000.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].fromDriver) << requests[0].text;
    EXPECT_NE(requests[0].text.find("65536"), std::string::npos);
    EXPECT_FALSE(requests[1].fromDriver);
    EXPECT_EQ(server.statements(), std::vector<std::string>{"SET TEXTSIZE 1000"});
    ASSERT_TRUE(completes(c->exec("SELECT cuerpo FROM largo")));
    // Length -1 declares an NVarChar without a size limit. Its 9000 characters cut at 1000 bytes
    // leave 500 UTF-16 characters.
    EXPECT_EQ(c->fetchText().at(0).at(0).value_or("").size(), 500u);

    // The program's own first statement is the program's, whatever it is;
    // until it, the text size is 4096 bytes.
    server.clearRecord();
    auto d = connect();
    ASSERT_TRUE(completes(d->exec("SELECT cuerpo FROM largo")));
    // With no TextSize set, the cut falls at 4096 bytes, that is 2048 characters. The SELECT is
    // recorded as the program's even though it is the connection's first request.
    EXPECT_EQ(d->fetchText().at(0).at(0).value_or("").size(), 2048u);
    ASSERT_TRUE(completes(d->exec("SET TEXTSIZE 2000")));
    EXPECT_EQ(server.statements(), (std::vector<std::string>{"SELECT cuerpo FROM largo", "SET TEXTSIZE 2000"}));
}

// -- Databases ----------------------------------------------------------------

// What a client sees of a batch read to its end: after each call that reads
// up to a result, the number of each message as the driver reports it, the
// current catalog, and the result's rows.
std::vector<std::string> readToEnd(Conn& c, const std::string& sql) {
    // For each call, seen collects the native numbers of its diagnostics first. Unless the call
    // returned SQL_NO_DATA, it then collects the current catalog and, for a result with columns,
    // "rows" with the row count.
    std::vector<std::string> seen;
    auto after = [&](SQLRETURN rc) {
        for (const Diag& d : c.stmtDiags()) seen.push_back(std::to_string(d.native));
        if (rc == SQL_NO_DATA) return rc;
        seen.push_back(c.catalog());
        if (c.columnCount() > 0) seen.push_back("rows " + std::to_string(c.fetchText().size()));
        return rc;
    };
    // For "select 1 use pubs select 2 use tempdb": exec gives "master", "rows 1". The USE's result
    // gives "5701", "pubs". The next gives "pubs", "rows 1", then "5701", "tempdb". The last
    // SQLMoreResults returns SQL_NO_DATA. The cap of 50 entries ends a batch that never reaches
    // SQL_NO_DATA.
    for (SQLRETURN rc = after(c.exec(sql)); rc != SQL_NO_DATA && seen.size() < 50;) rc = after(SQLMoreResults(c.stmt));
    return seen;
}

// A USE changes the database where its statement runs, as on SQL Server:
// after the results and errors before it; not at all in a batch refused when
// compiled, nor after an error that ends the batch, nor when it fails itself;
// inside an EXEC only until the EXEC ends; never in a procedure's body. The
// catalog keeps its own name. A batch with no reply is the server's own.
TEST_F(TdsServerTest, AUseMovesTheDatabaseWhereItsStatementRuns) {
    // One unnamed Int column, shared by the row results of the cases.
    const std::vector<Column> n = {{"", Type::Int}};
    // Each case holds the batch text, the rule registered for it, and what readToEnd must see.
    // With no rule, the server handles the batch on its own.
    struct Case {
        const char* batch;
        std::optional<Reply> reply;
        std::vector<std::string> seen;
    } cases[] = {
        {"select 1 use pubs select 2 use tempdb", Reply::rows(n, {{1}}).thenRows(n, {{2}}),
         {"master", "rows 1", "5701", "pubs", "pubs", "rows 1", "5701", "tempdb"}},
        {"use pubs selec 1", Reply::error(170, "Line 1: Incorrect syntax near 'selec'.", 15), {"170", "master"}},
        {"select convert(int, 'x') use pubs", Reply::error(245, "Syntax error converting the varchar value 'x'."),
         {"245", "master"}},
        {"use pubs select * from nada", Reply::error(208, "Invalid object name 'nada'."),
         {"5701", "pubs", "208", "pubs"}},
        {"exec('use pubs')", Reply(), {"5701", "master"}},
        {"exec sp_executesql N'use pubs'", Reply(), {"5701", "master"}},
        {"create procedure p as use pubs", Reply(), {"154", "master"}},
        {"use PUBS", Reply(), {"5701", "pubs"}},
        {"use pubs", Reply::error(916, "Server user 'sa' is not a valid user in database 'pubs'.", 14),
         {"916", "master"}},
        {"use pubs select @x", Reply::error(137, "Must declare the variable '@x'.", 15), {"137", "master"}},
        {"use pubs select nocol from sysobjects", Reply::error(207, "Invalid column name 'nocol'."),
         {"207", "master"}},
        {"use pubs use nosuchdb", std::nullopt, {"911", "master"}},
        {"begin tran use nosuchdb", std::nullopt, {"911", "master"}},
        {"declare @n int set @n = convert(int, 'x') use pubs",
         Reply::error(245, "Syntax error converting the varchar value 'x' to a column of data type int."),
         {"245", "master"}},
        {"select * from nada use pubs", Reply::error(208, "Invalid object name 'nada'."), {"208", "master"}},
        {"select 1 raiserror('x', 16, 1) use pubs", Reply::rows(n, {{1}}).thenError(50000, "x"),
         {"master", "rows 1", "50000", "master", "5701", "pubs"}},
        {"exec('use pubs') select 1", Reply::rows(n, {{1}}), {"5701", "master", "rows 1"}},
        {"exec('use nosuchdb')", Reply(), {"911", "master"}},
        {"use [AÑO 2003]", Reply(), {"5701", "Año 2003"}},
        // The statement that fails, where the script names it; a USE's own error.
        {"use Secreta select 1", Reply::error(916, "Server user 'sa' is not a valid user in database 'Secreta'.", 14),
         {"916", "master"}},
        {"use pubs use Secreta", Reply::error(916, "Not a valid user.", 14).raisedBy("Secreta"),
         {"5701", "pubs", "916", "pubs"}},
        {"set nocount on use pubs select * from nada", Reply::error(208, "Invalid object name 'nada'.").raisedBy("nada"),
         {"5701", "pubs", "208", "pubs"}},
        {"use pubs exec('selec 1')", Reply::error(170, "Incorrect syntax near 'selec'.", 15).raisedBy("selec 1"),
         {"5701", "pubs", "170", "pubs"}},
        {"select 1 exec sp_executesql N'select @x' use pubs",
         Reply::rows(n, {{1}}).thenError(137, "Must declare the variable '@x'.", 15).raisedBy("@x"),
         {"master", "rows 1", "137", "master", "5701", "pubs"}},
        {"exec p_dos insert into t values (1) use pubs", Reply::rows(n, {{1}}).thenRows(n, {{2}}).thenError(2627, "Duplicate."),
         {"master", "rows 1", "master", "rows 1", "2627", "master", "5701", "pubs"}},
        // Transactions and XACT_ABORT where they stand; 241 ends the batch.
        {"declare @s varchar(9) set @s = 'x' select convert(int, @s) begin tran", Reply::error(245, "Conversion."),
         {"245", "master"}},
        {"declare @s varchar(9) set @s = 'x' begin tran commit tran select convert(int, @s)",
         Reply::error(245, "Conversion.").raisedBy("convert"), {"245", "master"}},
        {"select 1 insert into t values (1) set xact_abort on use pubs", Reply::rows(n, {{1}}).thenError(2627, "Duplicate."),
         {"master", "rows 1", "2627", "master", "5701", "pubs"}},
        {"set xact_abort on begin tran use pubs insert into t values (1)", Reply::error(2627, "Duplicate."),
         {"5701", "pubs", "2627", "pubs"}},
        {"select convert(datetime, 'x') use pubs", Reply::error(241, "Conversion failed."), {"241", "master"}},
    };
    // Where more than one statement could fail and the choice moves a USE, the script names it.
    EXPECT_THROW(
        try { server.on("set nocount on use pubs select * from nada", Reply::error(208, "x")); } catch (
            const std::logic_error& e) {
            // The catch checks the message and rethrows, so EXPECT_THROW still sees the
            // logic_error. The same batch with raisedBy("nada") is accepted among the cases.
            EXPECT_NE(std::string(e.what()).find("name the failing statement"), std::string::npos) << e.what();
            throw;
        },
        std::logic_error);
    // Lists every database the cases use except nosuchdb, so a USE of nosuchdb fails with 911.
    server.setDatabases({"master", "pubs", "tempdb", "Año 2003", "Secreta"});
    // Each version runs all cases on one connection, 7.4 first, then 7.1. On the second pass each
    // rule is registered again, and being the later rule, it answers.
    for (const char* version : {"7.4", "7.1"}) {
        auto c = connect("", "master", version);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(version) + " " + k.batch);
            // A case with no reply leaves its batch unscripted.
            if (k.reply) server.on(k.batch, *k.reply);
            EXPECT_EQ(readToEnd(*c, k.batch), k.seen);
            // After each batch, server and driver must agree on the database, and no transaction
            // may be left open.
            EXPECT_EQ(server.currentDatabase(), c->catalog());
            EXPECT_EQ(server.tranCount(), 0);
            // Resets the database and XACT_ABORT before the next case; its output is ignored.
            readToEnd(*c, "use master set xact_abort off");
        }
    }
}

TEST_F(TdsServerTest, UseOfAMissingDatabaseFailsAndKeepsTheCurrentOne) {
    // Ventas is listed and Compras is not.
    server.setDatabases({"master", "Ventas"});
    auto c = connect();
    // A USE of an unlisted database fails with native 911 and leaves the catalog unchanged.
    EXPECT_EQ(c->exec("USE Compras"), SQL_ERROR);
    const Diag* d = findNative(c->stmtDiags(), 911);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->text.ends_with("Could not locate entry in sysdatabases for database 'Compras'. No entry found with "
                                  "that name. Make sure that the name is entered correctly."))
        << d->text;
    EXPECT_EQ(c->catalog(), "master");
    // Upper case finds "Ventas", and the catalog reports the listed spelling.
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("USE VENTAS")));
    EXPECT_EQ(c->catalog(), "Ventas");
    // Inside a scripted batch, in lower case, even when a later statement fails.
    server.on("use master; select * from nada", Reply::error(208, "Invalid object name 'nada'."));
    EXPECT_EQ(readToEnd(*c, "use master; select * from nada"),
              (std::vector<std::string>{"5701", "master", "208", "master"}));
    // Even with a rule for this batch, its USE fails because Compras is not listed, and the
    // database stays master.
    server.on("use [Compras] select 1", Reply::rows({{"", Type::Int}}, {{1}}));
    EXPECT_EQ(c->exec("use [Compras] select 1"), SQL_ERROR);
    EXPECT_EQ(c->catalog(), "master");
}

// -- Errors and messages ------------------------------------------------------

// -- Transactions ---------------------------------------------------------------

TEST_F(TdsServerTest, TransactionStatementsInBatchesAreTracked) {
    server.on("SET XACT_ABORT ON;BEGIN TRAN", Reply());
    server.on("UPDATE t SET a = 1 COMMIT TRANSACTION", Reply::rowsAffected(3));
    auto c = connect();
    // SELECT @@TRANCOUNT has no rule, so the server answers it itself. Anything but a single value
    // reads as "?".
    auto tranCount = [&] {
        EXPECT_TRUE(SQL_SUCCEEDED(c->exec("SELECT @@TRANCOUNT")));
        const auto rows = c->fetchText();
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0].value_or("NULL") : "?";
    };
    ASSERT_TRUE(completes(c->exec("SET XACT_ABORT ON;BEGIN TRAN")));
    EXPECT_TRUE(server.inTransaction());
    // BEGIN TRANSACTION nests, giving a count of 2. COMMIT brings it back to 1, and the scripted
    // UPDATE ... COMMIT TRANSACTION brings it to 0.
    ASSERT_TRUE(completes(c->exec("BEGIN TRANSACTION")));
    EXPECT_EQ(tranCount(), "2");
    ASSERT_TRUE(completes(c->exec("COMMIT")));
    EXPECT_EQ(tranCount(), "1");
    ASSERT_TRUE(completes(c->exec("UPDATE t SET a = 1 COMMIT TRANSACTION")));
    EXPECT_FALSE(server.inTransaction());
    EXPECT_EQ(tranCount(), "0");
    // COMMIT with no transaction open fails with 3902. In the next batch, the second ROLLBACK
    // finds no transaction and fails with 3903.
    EXPECT_EQ(c->exec("COMMIT"), SQL_ERROR);
    EXPECT_NE(findNative(c->stmtDiags(), 3902), nullptr);
    EXPECT_EQ(c->exec("BEGIN TRAN; ROLLBACK; ROLLBACK TRANSACTION"), SQL_ERROR);
    EXPECT_NE(findNative(c->stmtDiags(), 3903), nullptr);
    EXPECT_EQ(server.tranCount(), 0);

    // In a scripted batch as well; a conversion error ends the batch before
    // its COMMIT, and any error under XACT_ABORT rolls the transaction back.
    server.on("SET NOCOUNT ON COMMIT", Reply());
    // The rule's empty Reply does not hide the COMMIT: the server still checks it, and it fails
    // with 3902.
    EXPECT_EQ(c->exec("SET NOCOUNT ON COMMIT"), SQL_ERROR);
    EXPECT_NE(findNative(c->stmtDiags(), 3902), nullptr);
    server.on("BEGIN TRAN UPDATE t SET a = 'x' COMMIT", Reply::error(245, "Conversion failed."));
    ASSERT_TRUE(completes(c->exec("SET XACT_ABORT OFF")));
    // With XACT_ABORT off, error 245 ends the batch after BEGIN TRAN and before COMMIT, so one
    // transaction stays open.
    EXPECT_EQ(c->exec("BEGIN TRAN UPDATE t SET a = 'x' COMMIT"), SQL_ERROR);
    EXPECT_EQ(server.tranCount(), 1);
    server.on("UPDATE t SET a = 3", Reply::error(547, "The UPDATE statement conflicted with the CHECK constraint."));
    ASSERT_TRUE(completes(c->exec("SET XACT_ABORT ON")));
    // With XACT_ABORT on, error 547 rolls back the transaction left open above, taking the count
    // from 1 to 0.
    EXPECT_EQ(c->exec("UPDATE t SET a = 3"), SQL_ERROR);
    EXPECT_EQ(server.tranCount(), 0);
}

// -- Broken connections and cancellation ----------------------------------------

TEST_F(TdsServerTest, ClosingALargeResultEarlyCancelsItAndTheConnectionGoesOn) {
    // The result is described by a row count and a generator that fills row i, here with the value
    // i.
    ResultSet rs;
    rs.columns = {{"n", Type::Int}};
    rs.generatedRows = 100000;
    rs.generator = [](std::size_t i, Row& row) { row[0] = static_cast<long long>(i); };
    server.on("SELECT n FROM dbo.grande", Reply::rows(rs));
    server.on("SELECT 1", Reply::rows({{"", Type::Int}}, {{1}}));
    auto c = connect();
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT n FROM dbo.grande")));
    // Only 10 of the 100000 rows are read.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(SQLFetch(c->stmt), SQL_SUCCESS);
    // Closing the cursor with rows still pending makes the driver cancel the request. The server
    // counts exactly one cancellation, and the same connection then answers a new query.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLCloseCursor(c->stmt)));
    EXPECT_EQ(server.cancelCount(), 1);
    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT 1")));
    EXPECT_EQ(c->fetchText(), (std::vector<TextRow>{{"1"}}));
}

TEST_F(TdsServerTest, StoppingTheServerEndsItsConnections) {
    auto c = connect();
    ASSERT_TRUE(c->connected);
    // The server stops while a connection is open. Both later statements fail, and the diagnostics
    // checked, those of the second call, carry SQLSTATE 08S01, communication link failure.
    server.stop();
    EXPECT_EQ(c->exec("SELECT 1"), SQL_ERROR);
    EXPECT_EQ(c->exec("SELECT 1"), SQL_ERROR);
    EXPECT_NE(findState(c->stmtDiags(), "08S01"), nullptr) << describe(c->stmtDiags());
}

TEST_F(TdsServerTest, TwoConnectionsAtOnceAreServed) {
    // One rule answers both sessions the same way. The two connections differ only in the catalog
    // each reports.
    server.on("SELECT DB_NAME()", Reply::rows({{"", Type::NVarChar}}, {{"x"}}));
    auto a = connect();
    auto b = connect("", "tempdb");
    ASSERT_TRUE(a->connected && b->connected);
    EXPECT_EQ(a->catalog(), "master");
    EXPECT_EQ(b->catalog(), "tempdb");
    ASSERT_TRUE(SQL_SUCCEEDED(a->exec("SELECT DB_NAME()")));
    ASSERT_TRUE(SQL_SUCCEEDED(b->exec("SELECT DB_NAME()")));
    EXPECT_EQ(a->fetchText().size(), 1u);
    EXPECT_EQ(b->fetchText().size(), 1u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Each request carries the session it came on, and the two connections give two different
    // ones.
    EXPECT_NE(requests[0].session, requests[1].session);
}

// -- Framing, seen from a client of our own --------------------------------------

// A bare TDS client: just enough to log in and send a batch, so that the
// packets the server sends can be checked one by one.
class RawClient {
public:
    // One packet as read: type; status, whose bit 0 marks the last packet of a message; the length
    // from the header, which counts its own 8 bytes; the packet number; and the payload after the
    // header.
    struct Packet {
        std::uint8_t type = 0, status = 0, id = 0;
        std::size_t length = 0;
        std::vector<std::uint8_t> data;
    };

    // The 10-second receive timeout makes recv fail rather than block when the server sends less
    // than expected, so readReply returns what it has. connected_ records whether the loopback
    // connect succeeded.
    explicit RawClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }

    // Each message goes out as one packet. The header is the type, status 1 (last packet), the
    // total length in two big-endian bytes, two zero bytes, packet number 1 and a zero byte. A
    // 100-byte payload gives a length of 108, bytes 0x00 0x6C. MSG_NOSIGNAL stops a closed peer
    // from raising SIGPIPE, and a short send fails the test.
    void send(std::uint8_t type, const std::vector<std::uint8_t>& payload) {
        std::vector<std::uint8_t> pk = {type, 1, static_cast<std::uint8_t>((payload.size() + 8) >> 8),
                                        static_cast<std::uint8_t>((payload.size() + 8) & 0xff), 0, 0, 1, 0};
        pk.insert(pk.end(), payload.begin(), payload.end());
        ASSERT_EQ(::send(fd_, pk.data(), pk.size(), MSG_NOSIGNAL), static_cast<ssize_t>(pk.size()));
    }
    // The packets of one reply, up to the one marked as the last.
    std::vector<Packet> readReply() {
        // Reads packets until one has the last-packet bit set. It also stops on a failed or short
        // read and on a length below the 8-byte header, returning the packets read so far. The
        // guard caps the loop at one million packets.
        std::vector<Packet> out;
        for (int guard = 0; guard < 1000000; ++guard) {
            Packet p;
            std::uint8_t h[8];
            if (!readExact(h, 8)) break;
            p.type = h[0];
            p.status = h[1];
            // The length is big-endian: bytes 0x02 0x00 give 512.
            p.length = (std::size_t(h[2]) << 8) | h[3];
            p.id = h[6];
            if (p.length < 8) break;
            p.data.resize(p.length - 8);
            if (!readExact(p.data.data(), p.data.size())) break;
            out.push_back(std::move(p));
            if (out.back().status & 1) break;
        }
        return out;
    }

    // Writes little-endian, as the TDS payload fields do: 0x1234 becomes 0x34, 0x12. u32 writes
    // two such halves, the low one first.
    static void u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
        b.push_back(v & 0xff);
        b.push_back(v >> 8);
    }
    static void u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
        u16(b, v & 0xffff);
        u16(b, v >> 16);
    }
    // Gives the UTF-16LE bytes of a UTF-8 string, two per unit: "ñ" becomes 0xF1, 0x00.
    static std::vector<std::uint8_t> ucs2(const std::string& s) {
        std::vector<std::uint8_t> b;
        for (char16_t c : utf16(s)) u16(b, c);
        return b;
    }

    // LOGIN7 for TDS 7.4 with the given packet size.
    static std::vector<std::uint8_t> login(const std::string& user, const std::string& password,
                                           std::uint32_t packetSize) {
        // Each password byte has its halves swapped and is then XORed with 0xA5: 0x43 becomes 0x34
        // ^ 0xA5 = 0x91. The server records the clear password, so it reverses this.
        std::vector<std::uint8_t> pw = ucs2(password);
        for (auto& b : pw) b = static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ 0xA5);
        // Nine variable fields, sent in this order. The empty ones go with length 0. The fourth is
        // the application name the server records as "raw", and the last is the database.
        const std::vector<std::vector<std::uint8_t>> fields = {ucs2("host"), ucs2(user), pw,      ucs2("raw"),
                                                               {},           {},         ucs2("x"), {},
                                                               ucs2("master")};
        std::vector<std::uint8_t> b;
        u32(b, 0);  // length, set below
        u32(b, 0x74000004);
        u32(b, packetSize);
        for (int i = 0; i < 4; ++i) u32(b, 0);  // client version, pid, connection id, flags
        u32(b, 0);                              // time zone
        u32(b, 0x0409);                         // LCID
        // The fixed part is 94 bytes: 36 of numbers, 9 × 4 for the field offsets and lengths, 6 of
        // client id, 3 × 4 more and a final 4. The first field's data starts right after it, as
        // the check below confirms.
        std::uint16_t offset = 94;
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            u16(b, offset);
            // Lengths count UTF-16 units, so byte sizes are halved. Entry 5 alone is given in
            // bytes.
            u16(b, static_cast<std::uint16_t>(i == 5 ? fields[i].size() : fields[i].size() / 2));
            data.insert(data.end(), fields[i].begin(), fields[i].end());
            // Each offset is the previous one plus that field's bytes. "host" takes 8 bytes, so
            // the user name starts at 102.
            offset = static_cast<std::uint16_t>(offset + fields[i].size());
        }
        for (int i = 0; i < 6; ++i) b.push_back(0);  // client id
        // The three trailing entries all point at the end of the data, with length 0.
        for (int i = 0; i < 3; ++i) {                // SSPI, attached file, new password
            u16(b, offset);
            u16(b, 0);
        }
        u32(b, 0);  // long SSPI
        EXPECT_EQ(b.size(), 94u);
        b.insert(b.end(), data.begin(), data.end());
        // Only the low two bytes of the leading length are written; the upper two stay zero from
        // the placeholder.
        b[0] = static_cast<std::uint8_t>(b.size());
        b[1] = static_cast<std::uint8_t>(b.size() >> 8);
        return b;
    }

    static std::vector<std::uint8_t> batch(const std::string& sql) {
        std::vector<std::uint8_t> b;
        // 22 covers the whole header block: its own 4 bytes plus one header of 18. That header is
        // 4 bytes of length, 2 of type, 8 of descriptor and 4 for the last value, 1. The SQL text
        // follows as UTF-16LE, with no terminator.
        u32(b, 22);  // the headers: just the transaction descriptor
        u32(b, 18);
        u16(b, 2);
        for (int i = 0; i < 8; ++i) b.push_back(0);
        u32(b, 1);
        std::vector<std::uint8_t> text = ucs2(sql);
        b.insert(b.end(), text.begin(), text.end());
        return b;
    }

private:
    // recv may return fewer bytes than asked, so this loops until n bytes have arrived. A closed
    // connection, an error or the receive timeout makes it return false.
    bool readExact(std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            ssize_t r = ::recv(fd_, p, n, 0);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<std::size_t>(r);
        }
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
};

// Every packet of a reply fits the negotiated size, only the last one ends
// the message, their numbers follow each other, and rows are split across
// packets wherever the size falls.
void expectFramed(const std::vector<RawClient::Packet>& reply, std::size_t packetSize) {
    // Packet numbers wrap at 256 through the uint8_t cast, so a reply starting at 255 continues
    // with 0. Every packet must carry type 4.
    ASSERT_FALSE(reply.empty());
    for (std::size_t i = 0; i < reply.size(); ++i) {
        EXPECT_EQ(reply[i].type, 4) << i;
        EXPECT_LE(reply[i].length, packetSize) << i;
        EXPECT_EQ(reply[i].length, reply[i].data.size() + 8) << i;
        EXPECT_EQ(reply[i].status, i + 1 == reply.size() ? 1 : 0) << i;
        EXPECT_EQ(reply[i].id, static_cast<std::uint8_t>(reply[0].id + i)) << i;
        if (i + 1 < reply.size()) {
            EXPECT_EQ(reply[i].length, packetSize) << i;  // full until the last
        }
    }
}

TEST_F(TdsServerTest, RepliesAreFramedInPacketsOfTheNegotiatedSize) {
    ResultSet rs;
    // The sixth field, false, makes n NOT NULL, which the byte checks below rely on. t is an
    // NVarChar of 50 characters.
    rs.columns = {{"n", Type::Int, 0, 0, 0, false}, {"t", Type::NVarChar, 50}};
    rs.generatedRows = 5000;
    // Row i holds i and i % 41 letters, from 0 to 40, so row sizes vary and rows fall across
    // packet borders at different points.
    rs.generator = [](std::size_t i, Row& row) {
        row[0] = static_cast<long long>(i);
        row[1] = std::string(i % 41, 'z');
    };
    server.on("SELECT n, t FROM dbo.grande", Reply::rows(rs));

    RawClient c(server.port());
    ASSERT_TRUE(c.connected());
    // PRELOGIN: version, no encryption offered.
    c.send(18, {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF, 9, 0, 0, 0, 0, 0, 2});
    // A single packet answers it.
    auto pre = c.readReply();
    ASSERT_EQ(pre.size(), 1u);
    // The ENCRYPTION option says "not supported".
    const auto& d = pre[0].data;
    bool sawEncryption = false;
    // The reply begins with 5-byte option entries, ended by 0xFF: an option number, then a
    // big-endian offset and length into the same payload. For option 1, the byte at its offset is
    // checked.
    for (std::size_t i = 0; i + 5 <= d.size() && d[i] != 0xFF; i += 5) {
        if (d[i] != 1) continue;
        const std::size_t at = (std::size_t(d[i + 1]) << 8) | d[i + 2];
        ASSERT_LT(at, d.size());
        EXPECT_EQ(d[at], 2);
        sawEncryption = true;
    }
    EXPECT_TRUE(sawEncryption);

    // A packet size of 512 is asked for, so a 5000-row reply needs many full packets.
    c.send(16, RawClient::login("tolvek", "Contraseña#1", 512));
    auto login = c.readReply();
    expectFramed(login, 512);
    ASSERT_EQ(server.logins().size(), 1u);
    EXPECT_TRUE(server.logins()[0].accepted);
    EXPECT_EQ(server.logins()[0].appName, "raw");
    EXPECT_EQ(server.logins()[0].packetSize, 512u);

    c.send(1, RawClient::batch("SELECT n, t FROM dbo.grande"));
    auto reply = c.readReply();
    expectFramed(reply, 512);
    std::vector<std::uint8_t> stream;
    // The payloads are joined into one stream, because tokens and rows may be split anywhere
    // between packets.
    for (const auto& p : reply) stream.insert(stream.end(), p.data.begin(), p.data.end());
    // The NOT NULL int goes out as SQL Server sends it, as INT4 (no length
    // byte), the nullable nvarchar as NVARCHAR with its length in bytes.
    ASSERT_GE(stream.size(), 22u);
    // The metadata layout is: token at 0, column count at 1–2, then for each column 4 bytes of
    // user type, 2 of flags, the type byte and, for n, a one-unit name. So t's type falls at 19
    // and its maximum length at 20–21: 100 bytes for 50 characters.
    EXPECT_EQ(stream[0], 0x81);
    EXPECT_EQ(stream[7] | (stream[8] << 8), 0x0008);  // flags: not nullable
    EXPECT_EQ(stream[9], 0x38);
    EXPECT_EQ(stream[10], 1);  // the name's length: "n"
    EXPECT_EQ(stream[19], 0xE7);
    EXPECT_EQ(stream[20] | (stream[21] << 8), 100);
    // The reply ends with a DONE that counts every row.
    ASSERT_GE(stream.size(), 13u);
    // The final token is 13 bytes: the token, 2 of status, 2 of command and an 8-byte row count,
    // read little-endian.
    const std::uint8_t* done = stream.data() + stream.size() - 13;
    EXPECT_EQ(done[0], 0xFD);
    EXPECT_EQ(done[1] | (done[2] << 8), 0x10);  // a count, nothing more: no "transaction in progress"
    EXPECT_EQ(done[3] | (done[4] << 8), 0xC1);  // of a SELECT
    std::uint64_t count = 0;
    for (int i = 7; i >= 0; --i) count = (count << 8) | done[5 + i];
    EXPECT_EQ(count, 5000u);
    EXPECT_EQ(server.statements(), std::vector<std::string>{"SELECT n, t FROM dbo.grande"});

    // A procedure called by a batch: DONEINPROC, its return status, DONEPROC.
    server.on("exec sp_helpindex 'Notas'", Reply::rows({{"index_name", Type::NVarChar, 128}}, {{"IX_texto"}}));
    c.send(1, RawClient::batch("exec sp_helpindex 'Notas'"));
    stream.clear();
    for (const auto& p : c.readReply()) stream.insert(stream.end(), p.data.begin(), p.data.end());
    ASSERT_GE(stream.size(), 44u);
    // The last 31 bytes are a 13-byte DONEINPROC, a 5-byte return status (the token and 4 bytes)
    // and a 13-byte DONEPROC. end[19] is the low byte of that DONEPROC's status, which is zero for
    // the last one.
    const std::uint8_t* end = stream.data() + stream.size() - 31;
    EXPECT_EQ(std::vector<std::uint8_t>({end[0], end[13], end[18], end[19]}),
              std::vector<std::uint8_t>({0xFF, 0x79, 0xFE, 0x00}));  // DONEINPROC, RETURNSTATUS, final DONEPROC

    // A statement cancelled before it sent anything still ends its reply, in
    // a message of its own; the acknowledgement follows in another.
    server.on("waitfor delay '01:00:00'", Reply::hangUntilCancelled());
    // The attention, type 6 with an empty payload, follows the batch at once. hangUntilCancelled
    // keeps the batch from answering before it arrives.
    c.send(1, RawClient::batch("waitfor delay '01:00:00'"));
    c.send(6, {});
    const auto interrupted = c.readReply();
    ASSERT_EQ(interrupted.size(), 1u);
    ASSERT_GE(interrupted[0].data.size(), 3u);
    EXPECT_EQ(interrupted[0].data[0], 0xFD);
    // Bit 0x20 of the status is the one checked: the first reply must not carry it, and the
    // acknowledgement must.
    EXPECT_EQ(interrupted[0].data[1] & 0x20, 0);
    const auto ack = c.readReply();
    ASSERT_EQ(ack.size(), 1u);
    ASSERT_GE(ack[0].data.size(), 3u);
    EXPECT_EQ(ack[0].data[1] & 0x20, 0x20);
}

// -- Large results --------------------------------------------------------------

class LargeResultTest : public TdsServerTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LargeResultTest, HundredThousandRowsArriveIntact) {
    const std::size_t count = 100000;
    // Each text mixes ASCII, "ñ", "€" and a tail of varying length. The longest, a five-digit i
    // with i % 37 = 36, is 52 bytes of UTF-8, well within the 256 of texto.
    auto text = [](std::size_t i) { return "fila " + std::to_string(i) + " ñ€" + std::string(i % 37, 'x'); };
    ResultSet rs;
    rs.columns = {{"id", Type::Int}, {"texto", Type::NVarChar, 100}, {"cuando", Type::DateTime}, {"valor", Type::Float}};
    rs.generatedRows = count;
    rs.generator = [&](std::size_t i, Row& row) {
        row[0] = static_cast<long long>(i);
        // Every thousandth text, where i % 1000 == 999, is NULL.
        row[1] = i % 1000 == 999 ? Value() : Value(text(i));
        row[2] = "2020-01-01 00:00:" + std::to_string(10 + i % 50);
        // i / 4 is exact in binary for every i here, so the value comes back equal and ASSERT_EQ
        // can compare it exactly.
        row[3] = static_cast<double>(i) / 4;
    };
    server.on("SELECT id, texto, cuando, valor FROM dbo.grande", Reply::rows(rs));
    // The server settles the packet size at login; the driver follows it.
    const std::uint32_t packetSize = GetParam();
    // 0 keeps the server's default size, which the login then reports as 4096.
    server.setPacketSize(packetSize);
    auto c = connect();
    ASSERT_TRUE(c->connected);
    EXPECT_EQ(server.logins().back().packetSize, packetSize ? packetSize : 4096u);

    ASSERT_TRUE(SQL_SUCCEEDED(c->exec("SELECT id, texto, cuando, valor FROM dbo.grande")));
    SQLINTEGER id = 0;
    char texto[256];
    SQL_TIMESTAMP_STRUCT cuando;
    double valor = 0;
    SQLLEN ind[4];
    SQLBindCol(c->stmt, 1, SQL_C_SLONG, &id, 0, &ind[0]);
    SQLBindCol(c->stmt, 2, SQL_C_CHAR, texto, sizeof texto, &ind[1]);
    SQLBindCol(c->stmt, 3, SQL_C_TYPE_TIMESTAMP, &cuando, sizeof cuando, &ind[2]);
    SQLBindCol(c->stmt, 4, SQL_C_DOUBLE, &valor, 0, &ind[3]);
    std::size_t n = 0;
    SQLRETURN rc;
    // The loop ends at the first fetch that is not plain SQL_SUCCESS, so a truncation warning
    // would also end it early and fail the counts below.
    while ((rc = SQLFetch(c->stmt)) == SQL_SUCCESS) {
        ASSERT_EQ(id, static_cast<SQLINTEGER>(n));
        if (n % 1000 == 999) {
            ASSERT_EQ(ind[1], SQL_NULL_DATA) << n;
        } else {
            ASSERT_EQ(std::string(texto), text(n)) << n;
        }
        // Seconds run from 10 to 59: row 57 has 10 + 7 = 17.
        ASSERT_EQ(cuando.second, 10 + n % 50) << n;
        ASSERT_EQ(valor, static_cast<double>(n) / 4) << n;
        ++n;
    }
    // The rows must end with SQL_NO_DATA, not with an error.
    EXPECT_EQ(rc, SQL_NO_DATA);
    EXPECT_EQ(n, count);
    SQLLEN rows = -1;
    // After the last fetch, the row count must equal the number of rows sent.
    SQLRowCount(c->stmt, &rows);
    EXPECT_EQ(rows, static_cast<SQLLEN>(count));
}

// 0 uses the server's default packet size; 512 and 32767 are set explicitly.
INSTANTIATE_TEST_SUITE_P(PacketSizes, LargeResultTest, ::testing::Values(0u, 512u, 32767u));

}  // namespace
