// Option parsing, validation and output of amortiva-cli. The loan goes through DocumentState,
// the same procedures the document window's command handler uses.
#include "cli/CliApp.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliAnalysis.h"
#include "cli/CliJson.h"
#include "cli/CliOptions.h"
#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"
#include "document/LoanFields.h"
#include "document/LoanWorkbook.h"
#include "engine/Reconcile.h"
#include "engine/StructuredSchedule.h"
#include "platform/SafeFile.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleDriver.h"
#include "schedule/ScheduleExport.h"
#ifdef AMORTIVA_CLI_PDF
#include "chart/ChartData.h"
#include "cli/CliChart.h"
#include "cli/CliGui.h"
#include "cli/CliPdf.h"
#include "print/PageSettings.h"
#endif

namespace amortiva {

namespace {

// True when both names lead to one existing file (links and other spellings included).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file; an inode number alone can occur on several file
    // systems. A name that does not exist fails its stat and gives false, so a fresh output name
    // does not match.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// True when `path` names a terminal (a character device that is one).
bool namesTerminal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

// The file a name leads to: links followed, and for a file still to be made its folder's.
QString outputTarget(QString path, int links = 0) {
    const QFileInfo info(path);
    if (const QString existing = info.canonicalFilePath(); !existing.isEmpty())
        return existing;
    if (info.isSymLink() && links < 40)
        return outputTarget(info.symLinkTarget(), links + 1); // a link to a file still to be made
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + u'/' + info.fileName();
}

// True when writing both names would write one file.
bool sameOutput(const std::string& a, const std::string& b) {
    return a == b || sameFile(a, b) ||
           outputTarget(QString::fromStdString(a)) == outputTarget(QString::fromStdString(b));
}

// A new document, then the settings as their menu commands apply them (the basis first, so that
// a daily frequency takes it), the unknown, and the entries as the Loan tab sends them.
void enterOptions(const Options& o, DocumentState& doc) {
    for (const Choice* c : {o.basis, o.method, o.compounding, o.frequency})
        if (c)
            doc.applyChoice(c->code);
    doc.applyUnknown(o.solve->code);
    for (FieldId id : {FieldId::LoanStart, FieldId::PaymentStart})
        doc.enterDate(field(id).entry, std::int32_t(*o.term(id)), true);
    for (FieldId id :
         {FieldId::PrepaidDays, FieldId::Points, FieldId::OtherCharges, FieldId::EndingBalance,
          FieldId::Payments, FieldId::Payment, FieldId::Rate, FieldId::Amount})
        if (const std::optional<double>& v = o.term(id))
            doc.enterNumber(field(id).entry, *v);
    doc.Payments = o.paymentPlan;
    doc.Rates = o.ratePlan;
    doc.Rounding = roundingFromOptions(o);
}

// The loan of a document, restored as the window restores it, with its settings replayed.
bool loadDocument(const std::string& path, DocumentState& doc, MemoryLatch& latch, Message& message,
                  LoanDocument& stored, std::ostream& err) {
    QString error;
    std::string why;
    if (!readDocumentFile(QString::fromStdString(path), message, &error)) {
        err << "amortiva-cli: " << path << ": " << error.toStdString() << '\n';
        return false;
    }
    if (!parseDocument(message, stored, &why)) {
        err << "amortiva-cli: " << path << ": the loan file is damaged (" << why << ")\n";
        return false;
    }
    applyDocument(stored, doc);
    for (std::uint32_t c : doc.settingCodes())
        doc.applyChoice(c);
    for (int k = 0; k < stored.layout.latch.CountNames(); ++k) {
        std::string key;
        std::uint32_t type = 0;
        int count = 0;
        bool expanded = true;
        if (stored.layout.latch.GetInfo(k, &key, &type, &count) == Status::Ok &&
            stored.layout.latch.FindBool(key, &expanded) == Status::Ok)
            latch.add(key, expanded);
    }
    return true;
}

// Two outputs on one file would write over each other; an output on the document being read
// would lose the document.
void checkOutputs(const Options& o) {
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--save", &o.save}, {"-o", &o.output}, {"--pdf", &o.pdf}, {"--chart", &o.chart}};
    auto names = [](const std::optional<std::string>& path) { return path && *path != "-"; };
    for (const auto& [option, path] : outputs)
        if (o.document && path != &o.save && names(*path) && sameFile(*o.document, **path))
            throw UsageError{std::string(option) + ": " + **path +
                             " is the document being read; writing there would replace it"};
    // A document compared with is read after the outputs are written.
    for (const std::string& compared : o.compare)
        for (const auto& [option, path] : outputs)
            if (names(*path) && sameFile(compared, **path))
                throw UsageError{std::string(option) + ": " + **path +
                                 " is a document being compared; writing there would replace it"};
    for (std::size_t a = 0; a < std::size(outputs); ++a)
        for (std::size_t b = a + 1; b < std::size(outputs); ++b)
            if (names(*outputs[a].second) && names(*outputs[b].second) &&
                sameOutput(**outputs[a].second, **outputs[b].second))
                throw UsageError{std::string(outputs[a].first) + ", " + outputs[b].first +
                                 ": both name " + **outputs[b].second +
                                 "; each output needs a file of its own"};
}

// Checks what the options ask for and fills in the defaults of the loan they give.
void checkRequest(Options& o, const CDate& today) {
    if (o.pages && !o.pdf)
        throw UsageError{"--pages: needs --pdf FILE"};
    if (o.chartSize && !o.chart)
        throw UsageError{"--chart-size: needs --chart FILE"};
    if (o.header && o.format != Format::Csv && o.format != Format::Tsv)
        throw UsageError{"--header: only with --format csv or tsv"};
    if (!o.workbookCharts && o.format != Format::Xlsx)
        throw UsageError{"--no-workbook-charts: only with --format xlsx"};
    if (o.format == Format::Xlsx && (!o.output || *o.output == "-" || namesTerminal(*o.output)))
        throw UsageError{"--format xlsx: needs -o FILE (a workbook is never written to the "
                         "terminal)"};
    checkOutputs(o);
    checkAnalysisOptions(o);
#ifndef AMORTIVA_CLI_PDF
    if (o.pdf)
        throw UsageError{"--pdf: this amortiva-cli was built without the desktop program and "
                         "cannot print"};
    if (o.chart)
        throw UsageError{"--chart: this amortiva-cli was built without the desktop program "
                         "and cannot draw"};
    if (o.format == Format::Xlsx)
        throw UsageError{"--format xlsx: this amortiva-cli was built without the desktop program "
                         "and writes no workbook"};
#endif
    if (o.document) {
        if (!o.firstTermOption.empty())
            throw UsageError{o.firstTermOption + ": the loan comes from the document " +
                             *o.document + "; leave the option out"};
        return;
    }
    if (!o.solve)
        o.solve = findUnknownByName("payment");
    if (!o.term(FieldId::LoanStart))
        o.term(FieldId::LoanStart) = today.JulianDay();
    if (!o.term(FieldId::PaymentStart)) {
        // One payment period after the loan start: a regular first period.
        const std::int32_t basis = o.basis ? o.basis->value : 365;
        const std::int32_t perYear = !o.frequency             ? 12
                                     : o.frequency->value < 0 ? basis
                                                              : o.frequency->value;
        const auto loanStart = std::int32_t(*o.term(FieldId::LoanStart));
        o.term(FieldId::PaymentStart) =
            CDate::fromJulianDay(loanStart).AddTimePeriod(perYear, 1).JulianDay();
    }
    if (o.analysisModel == AnalysisModel::Consolidation) {
        // The new loan's amount is the debts' sum.
        AnalysisPlan plan;
        applyAnalysisOptions(o, plan);
        o.term(FieldId::Amount) = consolidationAmount(plan.consolidationTerms());
    }
    checkTerms(o);
    planFromOptions(o, o.paymentPlan, o.ratePlan);
}

// What a calculation is of: the loan, its document as read, and the expanded years.
struct Calculation {
    explicit Calculation(const CDate& today) : doc(today) {}
    DocumentState doc;
    MemoryLatch latch;
    Message storedMessage{0}; // the document as read, and its fields
    LoanDocument stored;
};

// Whether the loan can be calculated, as Calculate checks it: kExitOk, or kExitUsage after
// telling `err` why, `from` naming the document it comes from ("" for this loan).
int checkCalculable(const DocumentState& doc, const std::string& from, std::ostream& err) {
    // What the plans and the loan together cannot be is bad input, as an entry out of range.
    if (const std::string why = doc.planProblem(); !why.empty()) {
        err << "amortiva-cli: " << from << why << '\n';
        return kExitUsage;
    }
    if (!doc.canCalculate()) {
        // Only a document can leave entries missing or outside their ranges; name them.
        std::string which;
        for (std::uint32_t e : {code::LBen, code::ARen, code::PPen, code::NPen, code::POen,
                                code::EBen, code::LSen, code::PSen, code::PIen})
            if (!(doc.LoanCalculateFlag & entryBit(e)))
                which += (which.empty() ? "" : ", ") + entryName(e);
        err << "amortiva-cli: " << from
            << "the entries are incomplete or outside their ranges: " << which << '\n';
        return kExitUsage;
    }
    return kExitOk;
}

// The loan of the options or of the document, checked as Calculate checks it; kExitOk when it
// can be calculated.
int prepareLoan(const Options& o, Calculation& c, std::ostream& err) {
    DocumentState& doc = c.doc;
    if (o.document) {
        if (!loadDocument(*o.document, doc, c.latch, c.storedMessage, c.stored, err))
            return kExitUsage;
    } else {
        enterOptions(o, doc);
    }
#ifdef AMORTIVA_CLI_PDF
    if (const std::optional<Message>& printConfig = c.stored.layout.printConfig;
        o.pdf && printConfig) {
        const QPageLayout page = pageLayoutFrom(*printConfig, defaultReportLayout(localePaper()));
        if (const QString problem = reportPageProblem(page); !problem.isEmpty()) {
            err << "amortiva-cli: --pdf: the document's page setup is too small for the report. "
                << problem.toStdString() << '\n';
            return kExitUsage;
        }
    }
#endif
    if (const int prepared = prepareAnalysis(o, doc, err); prepared != kExitOk)
        return prepared;
    return checkCalculable(doc, "", err);
}

// A document to compare with, read and checked as the document of the run is.
bool loadComparedLoan(const std::string& path, DocumentState& doc, std::ostream& err) {
    MemoryLatch latch;
    Message message{0};
    LoanDocument stored;
    return loadDocument(path, doc, latch, message, stored, err) &&
           checkCalculable(doc, path + ": ", err) == kExitOk;
}

// The policies that reproduce the statement in FILE (--reconcile), or the nearest miss: kExitOk
// when one does, kExitNoSolve when none does, kExitUsage for a statement that cannot be read or
// is not of this loan.
int reconcileStatement(const std::string& path, const DocumentState& doc, std::ostream& out,
                       std::ostream& err) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        err << "amortiva-cli: --reconcile: cannot read " << path << '\n';
        return kExitUsage;
    }
    std::vector<StatementRow> rows;
    std::string problem;
    if (!parseStatement(text.str(), rows, problem)) {
        err << "amortiva-cli: --reconcile: " << path << ": " << problem << '\n';
        return kExitUsage;
    }
    ::loan l = doc.loan;
    const StructuredSchedule exact = amortize(l, doc.Payments, doc.Rates);
    if (!l.Solved || exact.table.count == 0) {
        err << "amortiva-cli: the loan cannot be solved, so no statement can be reconciled\n";
        return kExitNoSolve;
    }
    const ReconcileResult r = reconcile(l, exact, doc.Payments, rows);
    if (!r.error.empty()) {
        err << "amortiva-cli: --reconcile: " << path << ": " << r.error << '\n';
        return kExitUsage;
    }
    if (r.matches.empty()) {
        const StatementRow& row = rows[r.row];
        out << "No rounding reproduces every row. Nearest: " << policyText(r.nearest) << ", "
            << (row.line ? "line " + std::to_string(row.line) : "row " + std::to_string(r.row + 1))
            << ", " << columnName(r.column) << " " << fixedText(r.scheduled + r.difference, 2)
            << " against " << fixedText(r.scheduled, 2) << " (off by " << fixedText(r.difference, 2)
            << ").\n";
        return kExitNoSolve;
    }
    out << "Rounding that reproduces every row (--rounding or the single choices):\n";
    for (const RoundingPolicy& p : r.matches)
        out << "  " << policyText(p) << '\n';
    return kExitOk;
}

// Writes the loan as a document; a document keeps everything it holds that the computation does
// not change.
int saveDocument(const Options& o, const Calculation& c, std::ostream& err) {
    DocumentLayout layout = c.stored.layout;
    layout.latch.MakeEmpty();
    for (const auto& [key, expanded] : c.latch.entries())
        layout.latch.AddBool(key, expanded);
    const Message saved = o.document ? resavedDocumentMessage(c.doc, layout, c.storedMessage)
                                     : documentMessage(c.doc, layout);
    QString error;
    if (!writeDocumentFile(QString::fromStdString(*o.save), saved, &error)) {
        err << "amortiva-cli: cannot write " << *o.save << ": " << error.toStdString() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

// Whether the disclosed annual percentage rate `percent` lies within the tolerance of the computed
// one: kExitOk, or kExitAprOutside after telling `err` both rates and the tolerance.
int checkApr(double percent, const SummaryFigures& summary, std::ostream& err) {
    const Disclosure* d = summary.disclosure ? &*summary.disclosure : nullptr;
    if (d && aprWithinTolerance(*d, percent / 100))
        return kExitOk;
    err << "amortiva-cli: --check-apr: ";
    if (d && d->aprKnown())
        err << fixedText(percent, 3) << " % lies outside the tolerance, "
            << fixedText(d->tolerance * 100, 3)
            << " percentage points, of the annual percentage rate " << aprText(*d) << '\n';
    else
        err << "the annual percentage rate cannot be computed\n";
    return kExitAprOutside;
}

// The output in the format asked for. With `stream`, the delimited lines go to it as they are
// made, a block at a time (the rest is returned), so that a long schedule is never held whole.
std::string formatOutput(const Options& o, const AmortizeResult& result,
                         const std::vector<RowValues>& values, const DocumentState& doc,
                         const std::string& text, const AnalysisReport& analysis,
                         std::ostream* stream = nullptr) {
    constexpr std::size_t kStreamBlock = 64 * 1024;
    std::string data;
    switch (o.format) {
    case Format::Summary:
        data = solvedValueText(*result.solved) + '\n' + text + '\n';
        if (!analysis.text.empty())
            data += '\n' + analysis.text;
        break;
    case Format::Csv:
    case Format::Tsv: {
        LineFormat format;
        for (int i = 0; i < AmorTableItem::kColumns; ++i)
            format.displayOrder[i] = i;
        format.separator = o.format == Format::Csv ? ',' : '\t';
        format.visibleMask = 0xFFFF;
        data.reserve(stream ? kStreamBlock + 1024 : result.rows.size() * 160 + 200);
        if (o.header)
            data += headerLine(format);
        writeScheduleLines(
            std::int32_t(result.rows.size()),
            [&result](std::int32_t i) { return &result.rows[std::size_t(i)]; }, format,
            [&data, stream](std::string_view piece) {
                data += piece;
                if (stream && data.size() >= kStreamBlock) {
                    stream->write(data.data(), std::streamsize(data.size()));
                    data.clear();
                }
                return true;
            });
        break;
    }
    case Format::Json:
        data = jsonOutput(result, values, text, doc.Payments, doc.Rates, doc.OtherCharges,
                          doc.Rounding, analysis.json);
        break;
    case Format::Xlsx:
        break; // written by writeWorkbook
    }
    return data;
}

// The workbook of the calculation, with a document's Lender and Borrower texts. Only the drawing
// build writes it, so that the text outputs do not load the workbook library.
bool writeWorkbook(const Options& o, const Calculation& c, const AmortizeResult& result,
                   const std::vector<RowValues>& values, const CDate& today, QString* error) {
#ifndef AMORTIVA_CLI_PDF
    (void)o, (void)c, (void)result, (void)values, (void)today;
    *error = QStringLiteral("this amortiva-cli writes no workbook itself");
    return false;
#else
    LoanWorkbookRequest request;
    request.charts = o.workbookCharts;
    request.texts = c.stored.layout.texts;
    const WorkbookSchedule schedule{result.loan, result.summary, result.rows, values,
                                    result.annualRates};
    return writeLoanWorkbook(QString::fromStdString(*o.output), c.doc, schedule, request, today,
                             error);
#endif
}

int writeOutput(const Options& o, const std::string& data, std::ostream& out, std::ostream& err,
                const std::function<bool(QString*)>& writeFile) {
    if (o.output && *o.output != "-") {
        QString error;
        if (!writeFile(&error)) {
            err << "amortiva-cli: cannot write " << *o.output << ": " << error.toStdString();
            if (o.save)
                err << "; the document " << *o.save << " was written";
            err << '\n';
            return kExitFailure;
        }
        return kExitOk;
    }
    out << data;
    out.flush();
    if (!out) {
        err << "amortiva-cli: cannot write the output\n";
        return kExitFailure;
    }
    return kExitOk;
}
#ifdef AMORTIVA_CLI_PDF
// Draws the charts and prints the report the options ask for.
int drawOutputs(const Options& o, const Calculation& c, const AmortizeResult& result,
                const std::vector<RowValues>& values, bool wantCharts, bool reportCharts,
                const std::optional<AnalysisResult>& analysis, std::ostream& err) {
    const Message* pageSettings =
        c.stored.layout.printConfig ? &*c.stored.layout.printConfig : nullptr;
    const bool wroteOutput = o.output && *o.output != "-";
    // What was written before a drawn output failed is said, so nobody takes it for missing.
    auto writtenAllTheSame = [&](bool chartWritten) {
        if (!o.save && !wroteOutput && !chartWritten)
            return;
        std::string what;
        if (o.save)
            what += " the document " + *o.save;
        // (Appended piece by piece: GCC 12 misreads a temporary string's copy as overlapping.)
        auto add = [&what](const char* name, const std::string& path) {
            if (!what.empty())
                what += ',';
            what += name;
            what += path;
        };
        if (wroteOutput)
            add(" the output ", *o.output);
        if (chartWritten)
            add(" the charts ", *o.chart);
        err << "amortiva-cli: written all the same:" << what << '\n';
    };
    HeadlessGui gui;
    const LoanChartData charts =
        wantCharts ? loanChartData(values, result.annualRates, c.doc.Payments, c.doc.Rates)
                   : LoanChartData{};
    if (o.chart) {
        ChartRequest request;
        request.path = *o.chart;
        request.svg = endsWithSuffix(*o.chart, ".svg");
        if (o.document)
            request.documentPath = *o.document;
        if (o.chartSize) {
            request.width = o.chartSize->first;
            request.height = o.chartSize->second;
        }
        if (const int drawn = writeChartImage(gui, charts, request, err); drawn != kExitOk) {
            writtenAllTheSame(false);
            return drawn;
        }
    }
    if (o.pdf) {
        PdfRequest request;
        request.path = *o.pdf;
        if (o.document)
            request.documentPath = *o.document;
        request.summary = result.summary;
        request.analysis = analysis;
        if (o.pages) {
            request.firstPage = std::int32_t(o.pages->first);
            request.lastPage = std::int32_t(o.pages->second);
        }
        const int printed =
            writeReportPdf(gui, result.loan, result.rows, reportCharts ? &charts : nullptr,
                           pageSettings, request, err);
        if (printed != kExitOk)
            writtenAllTheSame(o.chart.has_value());
        return printed;
    }
    return kExitOk;
}
#endif

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CDate& today) {
    Options o;
    try {
        o = parseOptions(args);
        if (o.help) {
            out << usageText();
            return kExitOk;
        }
        checkRequest(o, today);
    } catch (const UsageError& e) {
        err << "amortiva-cli: " << e.message << '\n';
        return kExitUsage;
    }

    Calculation c(today);
    if (const int prepared = prepareLoan(o, c, err); prepared != kExitOk)
        return prepared;
    if (o.reconcile)
        return reconcileStatement(*o.reconcile, c.doc, out, err);
#ifdef AMORTIVA_CLI_PDF
    const Message* pageSettings =
        c.stored.layout.printConfig ? &*c.stored.layout.printConfig : nullptr;
    const bool reportCharts = o.pdf && reportChartsFrom(pageSettings);
#else
    const bool reportCharts = false;
#endif
    const bool wantCharts = o.chart.has_value() || reportCharts;
    const bool wantRows = o.format != Format::Summary || o.pdf.has_value() || wantCharts;
    std::vector<RowValues> values;
    const bool wantValues = o.format == Format::Json || o.format == Format::Xlsx || wantCharts;
    AmortizeResult result = c.doc.amortize(wantRows, c.latch, wantValues ? &values : nullptr);
    if (result.status != SolveStatus::Solved) {
        err << "amortiva-cli: " << result.message << '\n';
        return kExitNoSolve;
    }
    AnalysisReport analysis;
    const LoanLoader load = [&err](const std::string& path, DocumentState& doc) {
        return loadComparedLoan(path, doc, err);
    };
    if (const int analysed = analyseLoan(o, c.doc, result, load, today, analysis, err);
        analysed != kExitOk)
        return analysed;
#ifdef AMORTIVA_CLI_PDF
    if (o.pages) {
        const std::int32_t count =
            reportPageCount(result.rows.size(), reportCharts, pageSettings, result.summary) +
            (analysis.answer ? 1 : 0);
        if (o.pages->first > count) {
            err << "amortiva-cli: --pages: the report has " << count
                << (count == 1 ? " page\n" : " pages\n");
            return kExitUsage;
        }
    }
#endif
    if (o.save)
        if (const int saved = saveDocument(o, c, err); saved != kExitOk)
            return saved;
    const std::string text = summaryText(result.summary, today);
    // Delimited lines for the standard output go out as they are made.
    const bool toStandardOutput = !o.output || *o.output == "-";
    const bool streamed = toStandardOutput && (o.format == Format::Csv || o.format == Format::Tsv);
    const std::string data =
        formatOutput(o, result, values, c.doc, text, analysis, streamed ? &out : nullptr);
    auto writeFile = [&](QString* error) {
        return o.format == Format::Xlsx
                   ? writeWorkbook(o, c, result, values, today, error)
                   : writeFileSafely(QString::fromStdString(*o.output), data, nullptr, error);
    };
    if (const int written = writeOutput(o, data, out, err, writeFile); written != kExitOk)
        return written;
#ifdef AMORTIVA_CLI_PDF
    if (o.pdf || o.chart)
        if (const int drawn =
                drawOutputs(o, c, result, values, wantCharts, reportCharts, analysis.answer, err);
            drawn != kExitOk)
            return drawn;
#endif
    return o.checkApr ? checkApr(*o.checkApr, result.summary, err) : kExitOk;
}

} // namespace amortiva
