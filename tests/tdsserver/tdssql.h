#pragma once
// The reader of a batch both test doubles share (the test server and the
// scripted connection): its statements, what each does to the session, which
// statement an error belongs to, and the command each statement reports in
// its DONE token. The rules are those of the README's paragraph on the test
// doubles ("Tests and benchmarks").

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

// Whether an error is one SQL Server reports when it compiles a batch: a
// syntax error (102, 105, 156, 170), a statement out of place (111, 154), a
// USE of a database that does not exist (911), an undeclared variable (137),
// a name where a value belongs (128), an unknown column or one out of place
// (207, 209, 107, 8120), and the like (113, 134).
bool refusedWhole(int number);

// Whether an error is one by which a USE itself fails (916, 942, 924, 926,
// 927, 911...): it belongs to a USE, and that USE moves nothing.
bool failsUse(int number);

// Whether an error at run time ends the batch, its later statements unrun: a
// missing table (208), a conversion (241, 245, 8114), a deadlock (1205, which
// also rolls the transaction back: rollsBack). Any other ends only its own
// statement (2627, 547, 515, 8152, 2812, 3701...), unless XACT_ABORT is on.
bool endsBatch(int number);
bool rollsBack(int number);

// SQL Server 2000's text of error 911, a USE of a database that does not exist.
std::string noDatabaseText(const std::string& name);

// What a session keeps from one batch to the next, as far as the doubles follow it.
struct Session {
    bool xactAbort = false;  // SET XACT_ABORT
    int tranCount = 0;       // @@TRANCOUNT
};

// One item of the reply to a batch.
struct Answer {
    enum class Kind { Result, Error, Info };
    Kind kind = Kind::Result;  // Result: rows or a row count
    int error = 0;             // Error: its number; Result: that of an error among its rows, or 0
};

// What a statement of a batch does to the session, in the order the batch runs them.
struct Step {
    enum class Kind {
        Use,          // the database becomes `database`
        ExecUse,      // a USE of an EXEC's text: holds until that EXEC ends
        ExecBack,     // that EXEC ended: back to where it began
        ExecRefused,  // an EXEC's text uses `database`, which does not exist: the EXEC fails with 911
        Begin,        // BEGIN TRAN
        Commit,       // COMMIT of an open transaction
        Rollback,     // ROLLBACK of an open transaction
        NoTransaction,  // a COMMIT (value 1) or ROLLBACK (value 0) with none open: 3902 / 3903
        XactAbort,    // SET XACT_ABORT, value 1 for ON
        TextSize,     // SET TEXTSIZE, value as written
    };
    Kind kind = Kind::Use;
    std::string database;
    long long value = 0;
};

// How a batch runs against its reply (see walk).
struct Plan {
    bool refused = false;  // an error of the batch's own compiling: none of it runs
    // steps[k]: what runs before item k of the reply; steps[answers.size()]: after the last.
    std::vector<std::vector<Step>> steps;
    bool rollsBack = false;  // the failure rolls the transaction back
    Session after;           // the session once the batch ended
    std::string misuse;      // not empty: the script must say which statement fails (the message)
};

// How a batch runs, the rules the README's paragraph on the test doubles
// describes: each item of the reply is answered by a statement of the batch,
// in order; the first error (class > 10) is the failure, the error of the
// statement whose text contains `failing` when the script names one; the
// statements before it ran, and those after it unless it ends the batch.
// `before` is the session as the batch begins; `exists` tells whether a
// database exists.
Plan walk(std::string_view batch, const std::vector<Answer>& answers, std::string_view failing, const Session& before,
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
