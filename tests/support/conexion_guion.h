#pragma once
// A scripted connection: records every statement it is sent, in order,
// answers queries with canned columns and rows, and fails chosen statements
// with a chosen number and text.
//
// It reports the current database as the server does, running the USE
// statements of each batch as the test server runs them
// (tdstest::sql::usesAmong): only statements count (not a word in a comment,
// a string or a quoted name), and one in the text of an EXEC ('...') or
// sp_executesql moves nothing once the EXEC ends. A batch that uses a
// database not in BasesDatos (911) or has a USE in the body of a procedure,
// function or trigger (154) fails, none of it run, unless the script fails
// the batch itself; an EXEC whose text uses a database not in BasesDatos
// fails the batch with 911 after the rest of it ran. The name reported is
// the one BasesDatos gives (names compare case-insensitively). A scripted
// failure is the error of one statement of the batch: the first that is not
// a USE (a USE's own when the batch is nothing else), so that the USE
// statements before it ran; those after it run too unless the error ends the
// batch (tdstest::sql::endsBatch: 208, 245...). A failure SQL Server reports
// when it compiles a batch (tdstest::sql::refusedWhole: a syntax error such
// as 102, 156 or 170, 137, 207, 911...) leaves the batch unrun. IF, ELSE,
// WHILE, RETURN and GOTO are not followed: every statement is taken as
// running once, in order.

#include "platform/datos.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <variant>

class ConexionGuion : public datos::Connection {
public:
    using Filas = QList<QList<QVariant>>;

    // Rows for a statement matched exactly. Column types come from the first
    // row's values (int, double, date-time, bool, else text).
    void Responde(const QString& sql, const QStringList& columnas, const Filas& filas = {});
    void Responde(const QString& sql, const QList<datos::ColumnInfo>& columnas, const Filas& filas);
    // Rows for every statement that matches the pattern.
    void RespondePatron(const QString& patron, const QStringList& columnas, const Filas& filas = {});
    // Several results for one statement, in order (a batch or a procedure
    // that returns more than one result). Query gives the first, QueryAll
    // every one that has columns.
    struct Resultado {
        QStringList columnas;
        Filas filas;
    };
    void RespondeVarios(const QString& sql, const QList<Resultado>& resultados);
    // The statement fails with the server's number and text.
    void Falla(const QString& sql, qint64 numero, const QString& texto);
    void FallaPatron(const QString& patron, qint64 numero, const QString& texto);
    // Opening fails.
    void FallaApertura(qint64 numero, const QString& texto);

    // Everything sent, in order; transactions appear as "<BeginTrans>",
    // "<CommitTrans>" and "<RollbackTrans>".
    QStringList Enviadas;
    QString CadenaConexion;
    // The server's databases, as its catalog names them: those SQL Server
    // 2000 installs, and Tienda, the one the tests work in.
    QStringList BasesDatos = {"master", "model", "msdb", "Northwind", "pubs", "tempdb", "Tienda"};
    int Aperturas = 0;

    void Open(const QString& connectionString) override;
    int State() const override { return estado_; }
    void Close() override { estado_ = datos::adStateClosed; }
    void Execute(const QString& sql) override;
    std::shared_ptr<const datos::ResultSet> Query(const QString& sql) override;
    std::vector<std::shared_ptr<const datos::ResultSet>> QueryAll(const QString& sql) override;
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    // As a server reports it: the connection string's Initial Catalog, then
    // the database of the last USE that ran, alone or inside a batch.
    QString DefaultDatabase() const override { return estado_ == datos::adStateOpen ? baseDatos_ : QString(); }

    void AbreSinMas() { estado_ = datos::adStateOpen; }

private:
    struct Guion {
        bool patron = false;
        QString sql;
        QRegularExpression re;
        bool falla = false;
        qint64 numero = 0;
        QString texto;
        QList<datos::ColumnInfo> columnas;
        Filas filas;
        QList<Resultado> resto;  // the results after the first
    };
    const Guion* Busca(const QString& sql) const;
    std::shared_ptr<const datos::ResultSet> Ejecuta(const QString& sql);
    [[noreturn]] void FallaLote(qint64 numero, const QString& texto);
    static QList<datos::ColumnInfo> Infiere(const QStringList& nombres, const Filas& filas);

    QList<Guion> guiones_;
    QString baseDatos_;
    int estado_ = datos::adStateClosed;
    bool fallaApertura_ = false;
    qint64 numeroApertura_ = 0;
    QString textoApertura_;
};
