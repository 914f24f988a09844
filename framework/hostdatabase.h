#pragma once
// TdtmDBGeral: the host's database module, one per process (dtmDBGeral()). It holds the QtSql
// connection the lookup queries run on: a SQLite file by default, or PostgreSQL when the
// connection text is a PostgreSQL connection string ("host=... port=... dbname=... user=...
// password=..." or "postgresql://user:password@host:port/dbname"). Connect opens it (closing a
// previous one); Database() opens it on first use from the session's database connection.
// A connection that cannot be opened raises EDatabaseError with the driver's reason.

#include <QSqlDatabase>
#include <QString>

class TdtmDBGeral {
public:
    static TdtmDBGeral& Instance();

    void Connect(const QString& connection);
    void Disconnect();
    bool Connected() const;
    QSqlDatabase Database();
    QString DriverName() const;

    static bool IsPostgres(const QString& connection);

private:
    TdtmDBGeral() = default;

    QString connectionName_ = QStringLiteral("dtmDBGeral");
    bool open_ = false;
};

TdtmDBGeral& dtmDBGeral();
