#include "serveroptions.h"

#include "platform/errors.h"

namespace {

qint64 ParseNumber(const QString& option, const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        throw Exception(QStringLiteral("Valor inválido para %1: \"%2\".").arg(option, text));
    return value;
}

} // namespace

TServerOptions TServerOptions::Parse(const QStringList& args)
{
    TServerOptions o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() -> QString {
            if (i + 1 >= args.size())
                throw Exception(QStringLiteral("A opção %1 precisa de um valor.").arg(a));
            return args[++i];
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.showHelp = true;
        } else if (a == QLatin1String("--listen")) {
            o.listenAddress = next();
        } else if (a == QLatin1String("--port")) {
            o.port = int(ParseNumber(a, next(), 0, 65535));
        } else if (a == QLatin1String("--database")) {
            o.database = next();
            if (o.database.isEmpty())
                throw Exception(QStringLiteral("A opção --database precisa de um valor."));
        } else if (a == QLatin1String("--token-file")) {
            o.tokenFile = next();
        } else if (a == QLatin1String("--init-demo")) {
            o.initDemo = true;
            // The scale is optional: take the next word only when it is a number.
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                o.demoScale = int(ParseNumber(a, args[++i], 1, 10000));
        } else if (a == QLatin1String("--max-request-bytes")) {
            o.maxRequestBytes = ParseNumber(a, next(), 1, qint64(1) << 40);
        } else if (a == QLatin1String("--busy-timeout")) {
            o.busyTimeoutMs = int(ParseNumber(a, next(), 0, 600000));
        } else if (a == QLatin1String("--threads")) {
            o.threads = int(ParseNumber(a, next(), 1, 256));
        } else if (a == QLatin1String("--max-connections")) {
            o.maxConnections = int(ParseNumber(a, next(), 1, 4096));
        } else if (a == QLatin1String("--request-timeout")) {
            o.requestTimeoutSeconds = int(ParseNumber(a, next(), 1, 3600));
        } else if (a == QLatin1String("--keep-alive")) {
            o.keepAliveSeconds = int(ParseNumber(a, next(), 0, 3600));
        } else {
            throw Exception(QStringLiteral("Opção desconhecida: %1").arg(a));
        }
    }
    return o;
}

QString TServerOptions::Usage()
{
    return QStringLiteral(
        "Uso: est99000-server [opções]\n"
        "  --listen ENDEREÇO         endereço de escuta (padrão 127.0.0.1)\n"
        "  --port N                  porta (padrão 8211; 0 escolhe uma porta livre)\n"
        "  --database ARQUIVO|URL    arquivo SQLite (padrão est99000.db) ou conexão PostgreSQL\n"
        "                            (postgresql://usuario:senha@host:porta/banco ou host=... dbname=...)\n"
        "  --token-file ARQUIVO      exige Authorization: Bearer <token lido do arquivo>\n"
        "  --init-demo [ESCALA]      preenche dados de demonstração quando o banco está vazio\n"
        "  --max-request-bytes N     tamanho máximo de uma requisição (padrão 8 MiB)\n"
        "  --busy-timeout MS         SQLite: espera por um banco bloqueado (padrão 5000)\n"
        "  --threads N               requisições atendidas ao mesmo tempo (padrão 8)\n"
        "  --max-connections N       conexões atendidas ao mesmo tempo (padrão 256)\n"
        "  --request-timeout S       prazo para chegar uma requisição inteira (padrão 20)\n"
        "  --keep-alive S            fecha a conexão ociosa após S segundos (padrão 5)\n");
}
