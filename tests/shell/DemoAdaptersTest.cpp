// The demo catalogue's system pages under both device types: every adapter tile they show hands
// the recorder a programming string it accepts, and the same string comes back as the bytes
// written into the recording configuration; the diagnosis screen can build its adapter request
// from it.

#include "data/TDM.h"
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "recorder/io/RecordingConfigBuilder.h"
#include "shell/PageQueries.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

struct DemoSystem {
    int modelo = 0;
    int sistema = 0;
};

TEST(DemoAdapters, EveryTileOfEverySystemPageCanProgramTheRecorder) {
    TDM catalogue(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
    ASSERT_TRUE(catalogue.Open()) << catalogue.LastError().toStdString();
    std::vector<DemoSystem> systems;
    QSqlQuery q(catalogue.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("select distinct codigo_modelo, codigo_sistema from "
                                      "programacao_modelo_sistema order by 1, 2")));
    while (q.next())
        systems.push_back({q.value(0).toInt(), q.value(1).toInt()});
    ASSERT_GT(systems.size(), 5u);

    for (const int tipo : {3, 4}) {
        for (const DemoSystem& s : systems) {
            SCOPED_TRACE(QStringLiteral("device type %1, model %2, system %3")
                             .arg(tipo)
                             .arg(s.modelo)
                             .arg(s.sistema)
                             .toStdString());
            SystemPageData page;
            QString error;
            ASSERT_TRUE(
                QuerySystemPage(catalogue.Database(), s.modelo, s.sistema, 1, tipo, page, &error))
                << error.toStdString();
            EXPECT_FALSE(page.adaptadores.isEmpty());
            for (const AdaptadorInfo& adapter : page.adaptadores) {
                RecordingConfigInput input;
                input.system = s.sistema;
                input.model = s.modelo;
                input.codigoModeloDiag = adapter.codigoModeloDiag;
                input.progMultiplex = adapter.programacao;
                input.params = {1};
                const RecordingConfigBuild built = BuildRecordingConfig(input);
                ASSERT_TRUE(built.bytes.has_value()) << "adapter " << adapter.cAdaptador << " \""
                                                     << adapter.programacao.toStdString() << "\"";
                const QByteArray written(
                    reinterpret_cast<const char*>(built.bytes->data() + configlayout::kProgramming),
                    configlayout::kProgrammingBytes);
                EXPECT_EQ(written.toHex().toUpper(), adapter.programacao.mid(2).toLatin1());

                // The diagnosis screen's adapter request: 0x61 for the newer type, 0x60 for the
                // older one (whose "FFFFFFFF" sends nothing).
                TFrame frame;
                frame.SetProgramacao(adapter.programacao);
                frame.SetCmd(tipo > 3 ? reqProgramAdapterEx : reqProgramAdapter);
                frame.Build();
                const bool sent = tipo > 3 || adapter.programacao != QStringLiteral("FFFFFFFF");
                EXPECT_FALSE(sent && frame.BuildRefused())
                    << "adapter " << adapter.cAdaptador << " \""
                    << adapter.programacao.toStdString() << "\"";
            }
        }
    }
}

} // namespace
