#pragma once
// What the scripted server reads in the text of a batch: the statements it
// answers by itself (USE, the transaction statements, SET TEXTSIZE, SELECT
// @@TRANCOUNT), the statements that change the session among others, and the
// command each statement reports in its DONE token.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdstest::sql {

// Runs of white space as one blank, leading and trailing blanks and final
// ';' dropped: the form in which rules and statements are compared.
std::string normalize(std::string_view s);

// A statement the server understands without a script.
struct BuiltIn {
    enum class Kind { Use, Begin, Commit, Rollback, TranCount, TextSize, XactAbort };
    Kind kind = Kind::Use;
    std::string database;  // Use: the name, without brackets or quotes
    bool guarded = false;  // Commit / Rollback under "IF @@TRANCOUNT > 0"
    long long value = 0;   // TextSize: the number as written; XactAbort: 1 for ON, 0 for OFF
};

// The statements of a batch made only of statements the server understands
// (separated by blanks or ';'); nullopt when anything else is in it.
std::optional<std::vector<BuiltIn>> builtInBatch(std::string_view batch);

// The statements that change the session (Use, Begin, Commit, Rollback,
// TextSize, XactAbort) among the other statements of a batch, in order: only
// statements of the batch itself, not words in a comment, a string or a
// quoted name, nor the body of a procedure, function or trigger the batch
// makes, nor the text of an EXEC.
std::vector<BuiltIn> sessionStatements(std::string_view batch);

// Whether two names are the same database's, as SQL Server 2000 compares
// them under a case-insensitive collation (any letter, not only ASCII).
bool sameName(std::string_view a, std::string_view b);

// An error SQL Server 2000 raises for a batch before any of it runs.
struct Refusal {
    int number = 0;
    int cls = 16;
    std::string text;
};

// Whether SQL Server refuses the batch whole for its USE statements: one in
// the body of a procedure, function or trigger it makes (154), or one of a
// database that does not exist (911, the first such name). `exists` tells
// whether a database exists.
std::optional<Refusal> useRefusal(std::string_view batch, const std::function<bool(const std::string&)>& exists);

// Whether an error is one SQL Server reports before any statement of the
// batch runs, when it parses and compiles the batch: a syntax error (102,
// 105, 156, 170), a statement out of place (111, 154), a USE of a database
// that does not exist (911), and what it finds compiling each statement: an
// undeclared variable (137), a name where a value belongs (128), an unknown
// column or one out of place in a table that exists (207, 209, 107, 8120),
// and the like (113, 134). The batch then changes nothing.
bool refusedWhole(int number);

// Whether an error at run time ends the batch, its later statements unrun: a
// missing table (208), a conversion (245, 8114), a deadlock (1205). Any
// other ends only its own statement (2627, 547, 515, 8152, 2812, 3701...),
// unless XACT_ABORT is on.
bool endsBatch(int number);

// SQL Server 2000's text of error 911, a USE of a database that does not exist.
std::string noDatabaseText(const std::string& name);

// A change of database that a batch makes.
struct Move {
    std::string database;  // "": back to the database the EXEC whose text moved it began in
    bool inExec = false;   // a USE of the text an EXEC runs, which holds until that EXEC ends
    bool refused = false;  // that text uses `database`, which does not exist: the EXEC fails with 911, moving nothing
};

// One item of the reply to a batch, as its USE statements see it.
struct Answer {
    enum class Kind { Result, Error, Info };
    Kind kind = Kind::Result;  // Result: rows or a row count
    int error = 0;             // Error: its number; Result: that of an error among its rows, or 0
};

// Where the USE statements of a batch run among the items of its reply (the
// moves before item k are at [k], those after the last item at
// [answers.size()]). Each item answers a statement of the batch, in order:
// rows and row counts the next statement that gives them (SELECT, INSERT,
// UPDATE, DELETE, EXEC); an error the next statement that is not a USE, or
// the next USE when no other is left (the USE then fails and moves nothing);
// an informational message the statement under way, or the next one that is
// not a USE. The USE statements before an item's statement run before it;
// an error that ends the batch (endsBatch, or any under XACT_ABORT) leaves
// the rest unrun, and one that SQL Server reports when it compiles the batch
// (refusedWhole) runs none of it. A USE in the text of EXEC ('...') or
// sp_executesql moves the database until that EXEC ends. Flow of control
// (IF, ELSE, WHILE, RETURN, GOTO) is not followed: every statement is taken
// as running once, in the order written.
std::vector<std::vector<Move>> usesAmong(std::string_view batch, const std::vector<Answer>& answers, bool xactAbort,
                                         const std::function<bool(const std::string&)>& exists);

// Whether a batch is one call of a procedure: "EXEC <name> ..." (not
// EXEC of a string), or a system procedure named first ("sp_helplogins 'x'").
bool procedureCall(std::string_view batch);

// The command codes SQL Server puts in the DONE token of a statement.
namespace cmd {
constexpr std::uint16_t None = 0, Select = 0xC1, Insert = 0xC3, Delete = 0xC4, Update = 0xC5, CreateTable = 0xC6,
                        DropTable = 0xC7, CreateIndex = 0xC8, DropIndex = 0xC9, CreateDatabase = 0xCB,
                        DropDatabase = 0xCC, CreateView = 0xCF, DropView = 0xD0, Execute = 0xE0;
}

// The command of each statement of a batch that has one of the codes above,
// in order (a SELECT inside parentheses or after INSERT is part of the
// statement around it).
std::vector<std::uint16_t> statementCommands(std::string_view batch);

}  // namespace tdstest::sql
