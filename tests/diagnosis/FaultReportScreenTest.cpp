// The diagnosis screen's print button against the simulator: the usage-log row, the remarks
// dialog in the screen's language, and a report of the listed rows with the remarks, however the
// dialog was closed.

#include "PdfReading.h"

#include "diagnosis/report/TfrmObsRelat.h"
#include "diagnosis/report/TrptFalhas.h"
#include "tests/e2e/DiagnosisTestSupport.h"

#include <QPushButton>
#include <QTimer>

// Under AddressSanitizer the leak check at the end of this program now and then crashes in its
// own tracer ("Tracer caught signal 11") after every test has passed; the report code's leaks are
// checked by tests_diagnosis_report, so this program skips the check at exit.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off();
extern "C" int __lsan_is_turned_off() {
    return 1;
}
#endif

namespace diagtest {
namespace {

sim::SimFault Packed(int kind, std::uint8_t c1, std::uint8_t c2) {
    sim::SimFault f;
    f.kind = kind;
    f.c1 = c1;
    f.c2 = c2;
    return f;
}

// Runs something when the remarks are asked for, before answering from the queue.
class RemarksPresenter : public DiagPresenter {
public:
    RemarksResult EnterRemarks() override {
        if (onRemarks)
            onRemarks();
        return DiagPresenter::EnterRemarks();
    }
    std::function<void()> onRemarks;
};

struct PrintCase {
    const char* name;
    std::vector<sim::SimFault> faults;
    int idioma;
    RemarksResult remarks;
    QStringList remarkLines; // as printed
    QStringList captions;    // title, column heading, remarks label
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintButton : public DiagnosisFixture, public ::testing::WithParamInterface<PrintCase> {
protected:
    void SetUp() override {
        DiagnosisFixture::SetUp();
        ASSERT_TRUE(pdfDir.isValid());
        InstallRemarksDialog(nullptr);
        rptFalhas.Now = [] { return QDateTime(QDate(2025, 3, 5), QTime(14, 7)); };
        rptFalhas.Steps.preview = [this](TrptFalhas& report, QWidget* parent) {
            ++previews;
            previewParent = parent;
            QString error;
            EXPECT_TRUE(report.WritePdf(pdf, &error)) << error.toStdString();
        };
    }
    void TearDown() override {
        rptFalhas.Steps = DefaultReportSteps();
        rptFalhas.Now = [] { return QDateTime::currentDateTime(); };
        delete frmObsRelat.data();
        WidgetPresenter().remarks = nullptr;
        DiagnosisFixture::TearDown();
    }

    int LogCount(int function) const {
        int n = 0;
        for (const auto& row : LogRows())
            n += row.first == function;
        return n;
    }

    QTemporaryDir pdfDir;
    QString pdf = pdfDir.filePath(QStringLiteral("report.pdf"));
    int previews = 0;
    QWidget* previewParent = nullptr;
};

TEST_P(PrintButton, PrintsTheListedRowsWithTheRemarks) {
    const PrintCase& c = GetParam();
    sim::Scenario s;
    s.faults = c.faults;
    StartScanner(s);
    settings->setIdioma(c.idioma);
    ASSERT_TRUE(OpenActive()) << Said();
    screen->btnFalhasClick();
    ASSERT_TRUE(SpinUntil([&] {
        return !screen->tmrFaults->isActive() && screen->btnImprimeFalhas->isEnabled();
    })) << Said();

    RemarksPresenter asked;
    asked.remarks.push_back(c.remarks);
    int loggedBeforeRemarks = -1, remarksLanguage = 0;
    asked.onRemarks = [&] {
        loggedBeforeRemarks = LogCount(flRelatorioImpresso);
        remarksLanguage = frmObsRelat ? frmObsRelat->Language() : 0;
    };
    screen->btnImprimeFalhas->click();

    EXPECT_EQ(asked.remarksRequests, 1);
    EXPECT_EQ(loggedBeforeRemarks, 1);
    EXPECT_EQ(LogCount(flRelatorioImpresso), 1);
    EXPECT_EQ(remarksLanguage, c.idioma);
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(previewParent, screen.get());
    EXPECT_TRUE(asked.messages.empty());

    // Title band, every listed row in order, the remarks, the page number.
    QStringList expected{c.captions[0], inputs.titulo, c.captions[1]};
    ASSERT_GT(screen->LVFalhas->topLevelItemCount(), 0);
    for (int i = 0; i < screen->LVFalhas->topLevelItemCount(); ++i)
        expected << screen->LVFalhas->topLevelItem(i)->text(0)
                 << screen->LVFalhas->topLevelItem(i)->text(1);
    expected << c.captions[2] << c.remarkLines << QStringLiteral("1");
    EXPECT_EQ(pdftest::PageCount(pdf), 1);
    const QString text = pdftest::Text(pdf);
    qsizetype from = 0;
    for (const QString& e : expected) {
        const qsizetype at = text.indexOf(e, from);
        ASSERT_GE(at, 0) << '"' << e.toStdString() << "\" missing or out of order in:\n"
                         << text.toStdString();
        from = at + e.size();
    }
}

const PrintCase kPrintCases[] = {
    {"ThreeFaultsTwoLinesOfRemarks",
     {Packed(0, 4, 0x00), Packed(0, 4, 0x81), Packed(0, 20, 0x10)},
     1,
     {true, "Primeira linha\nSegunda linha"},
     {"Primeira linha", "Segunda linha"},
     {"Relatório de falhas", "Descrição", "Obs:"}},
    {"NoticeRowAlone", {}, 1, {true, ""}, {}, {"Relatório de falhas", "Descrição", "Obs:"}},
    {"DialogClosedByItsCloseBox",
     {Packed(0, 4, 0x00)},
     1,
     {false, "abc"},
     {"abc"},
     {"Relatório de falhas", "Descrição", "Obs:"}},
    {"English",
     {Packed(0, 4, 0x00)},
     3,
     {true, "Customer waits"},
     {"Customer waits"},
     {"Fault code report", "Description", "Notes:"}},
    {"Spanish", {}, 2, {true, "nota"}, {"nota"}, {"Informe de Fallas", "Descripción", "Obs:"}},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, PrintButton, ::testing::ValuesIn(kPrintCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PrintButton, IgnoredOutsideASession) {
    TfrmDiag idle(serial, frame);
    idle.btnImprimeFalhas->setEnabled(true);
    idle.btnImprimeFalhas->click();
    EXPECT_EQ(presenter.remarksRequests, 0);
    EXPECT_EQ(LogCount(flRelatorioImpresso), 0);
    EXPECT_EQ(previews, 0);
}

} // namespace
} // namespace diagtest
