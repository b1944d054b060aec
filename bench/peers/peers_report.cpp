// peers_report turns the RESULT lines that bench/run-peers collected into the comparison table:
// one row per workload, one column per library, each cell the median of the rounds and its ratio
// to ours. It prints the table, writes it as Markdown, and writes the scaling data with a gnuplot
// script that draws it. When ours was also run at another commit (library "baseline"), the table
// shows it beside today's with the ratio of today's ours to it.
//
// Input lines: "<library> <workload> <size-MB or -> key=value ..." and the special lines
// "file <size-MB> bytes=<n>", "machine - - cores=<n> cpu=<words joined by _> rounds=<n>" and
// "reference - - baseline=<commit>". The whole-process timings of W0 come as
// "process <tool> - value=<ns>" and make a second table, with the start-up floors beside them.
//
// Usage: peers_report <results> <markdown> <plot-data> <plot-script> <plot-png>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The libraries in table order, with the names their programs report under.
/// "baseline" is ours at another commit; "ratio" is not a library but the column of today's ours
/// divided by the baseline.
const std::vector<std::pair<std::string, std::string>> libraries = {
    {"ours", "ours"},          {"baseline", "ours at "},   {"ratio", "ours ÷ ours at "},
    {"inih", "inih"},          {"simpleini", "SimpleIni"}, {"iniparser", "iniparser"},
    {"gkeyfile", "GKeyFile"},  {"qsettings", "QSettings"}, {"kconfig", "KConfig"},
    {"memchr", "memchr floor"}};

/// The commit the baseline was built at, as the results name it.
std::string baselineCommit;

/// The programs of the whole-process W0, in table order, with their labels.
const std::vector<std::pair<std::string, std::string>> processes = {
    {"qconfig", "`qconfig --file P get Section/Entry`"},
    {"qconfig-baseline", "the same, qconfig at "},
    {"git", "`git config --file P --get Section.Entry`"},
    {"crudini", "`crudini --get P Section Entry`"},
    {"floor-cxx", "C++ floor: `int main() { return 0; }` linked with libstdc++"},
    {"floor-c", "C floor: the same program in C"}};

const std::vector<std::string> sizes = {"1", "10", "100"};

/// Every measurement of one library, workload and size.
struct Series {
    std::vector<double> values;
    std::vector<double> rssKb;
    std::map<std::string, std::string> fields;
    std::vector<std::string> problems;
    std::vector<std::string> notes;
    double timeoutS = 0;       // the time limit a run exceeded, 0 when none did
    bool loadTimedOut = false; // not run: loading the file alone exceeded the limit
};

using Results = std::map<std::string, Series>;

std::string seriesKey(const std::string& library, const std::string& workload,
                      const std::string& size) {
    return library + "|" + workload + "|" + size;
}

/// The median of the values; NaN when there are none.
double median(std::vector<double> values) {
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
        values.end());
    if (values.empty()) {
        return std::nan("");
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

/// Notes what a run reported that does not match what was asked of it.
void checkRun(Series& series, const std::string& label,
              const std::map<std::string, std::string>& f) {
    const auto get = [&](const char* name) {
        const auto found = f.find(name);
        return found == f.end() ? std::string() : found->second;
    };
    const std::string reads = get("reads");
    if (!reads.empty() && std::atof(reads.c_str()) < 1'100'000) {
        series.notes.assign(1, label + ": timed on the first " + reads +
                                   " of 1100000 reads (the lookup loop stops after 10 s)");
    }
    const std::string hits = get("hits").empty() ? get("verified") : get("hits");
    if (!hits.empty() && hits != get("expected")) {
        const std::string problem = label + ": " + hits + " of " + get("expected") + " found";
        if (std::find(series.problems.begin(), series.problems.end(), problem) ==
            series.problems.end()) {
            series.problems.push_back(problem);
        }
    }
}

/// Reads the results file into series keyed by library, workload and size.
Results readResults(const char* path, std::map<std::string, std::string>& machine,
                    std::map<std::string, double>& fileBytes) {
    Results results;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string library, workload, size, field;
        words >> library >> workload >> size;
        std::map<std::string, std::string> fields;
        while (words >> field) {
            const std::size_t equals = field.find('=');
            if (equals != std::string::npos) {
                fields[field.substr(0, equals)] = field.substr(equals + 1);
            }
        }
        if (library == "machine") {
            machine = fields;
            continue;
        }
        if (library == "reference") {
            baselineCommit = fields["baseline"];
            continue;
        }
        if (library == "file") {
            fileBytes[workload] = std::atof(fields["bytes"].c_str());
            continue;
        }
        Series& series = results[seriesKey(library, workload, size)];
        if (fields.count("timeout")) {
            series.timeoutS = std::atof(fields["timeout"].c_str());
            series.loadTimedOut = fields["cause"] == "load";
            continue;
        }
        series.values.push_back(fields.count("value") ? std::atof(fields["value"].c_str())
                                                      : std::nan(""));
        if (fields.count("rss_kb")) {
            series.rssKb.push_back(std::atof(fields["rss_kb"].c_str()));
        }
        checkRun(series, library + " " + workload + " " + size + " MB", fields);
        series.fields = fields;
    }
    return results;
}

/// A number with three significant digits at most, no exponent.
std::string number(double value) {
    char text[64];
    if (value >= 100 || value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (value >= 10) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.2f", value);
    }
    return text;
}

/// One row of the table: a label and one cell per shown library, with the figures of ours and of
/// the baseline that the ratio column divides.
struct Row {
    std::string label;
    std::vector<std::string> cells;
    std::map<std::string, double> raw;
};

class TableBuilder {
public:
    TableBuilder(const Results& results, const std::vector<std::string>& shown,
                 const std::map<std::string, double>& fileBytes)
        : results_(results)
        , shown_(shown)
        , fileBytes_(fileBytes) {}

    /// Median of a series scaled by `scale`; NaN when it was not measured.
    double value(const std::string& library, const std::string& workload, const std::string& size,
                 double scale = 1) const {
        const auto found = results_.find(seriesKey(library, workload, size));
        return found == results_.end() ? std::nan("") : median(found->second.values) * scale;
    }

    /// A time row: each cell the median and its ratio to ours.
    Row timeRow(const std::string& label, const std::string& workload, const std::string& size,
                double scale) const {
        Row row{label, {}, {}};
        const double ours = value("ours", workload, size, scale);
        for (const std::string& library : shown_) {
            row.cells.push_back(timeCell(library, workload, size, scale, ours) +
                                problemMark(library, workload, size));
            row.raw[library] = value(library, workload, size, scale);
        }
        return withRatio(row);
    }

    /// A row of one field of the save workload, shown as yes or no.
    Row flagRow(const std::string& label, const std::string& field) const {
        Row row{label, {}, {}};
        for (const std::string& library : shown_) {
            const auto found = results_.find(seriesKey(library, "save", "10"));
            std::string cell = "–";
            if (found != results_.end() && found->second.fields.count(field)) {
                cell = found->second.fields.at(field) == "1" ? "yes" : "no";
            }
            row.cells.push_back(cell);
        }
        return row;
    }

    /// A row for one of our workloads only, with its ratio to one of our other workloads.
    Row oursRow(const std::string& label, const std::string& workload, const std::string& size,
                const std::string& baseWorkload) const {
        Row row{label, {}, {}};
        for (const std::string& library : shown_) {
            const double own = value(library, workload, size);
            const double base = value(library, baseWorkload, size);
            std::string cell = "–";
            if ((library == "ours" || library == "baseline") && !std::isnan(own)) {
                cell = number(own);
                if (!baseWorkload.empty() && !std::isnan(base) && base > 0) {
                    cell += " (" + number(own / base) + "× its W2)";
                }
                cell += problemMark(library, workload, size);
                row.raw[library] = own;
            }
            row.cells.push_back(cell);
        }
        return withRatio(row);
    }

    /// The growth of the load time from one size to the next.
    Row growthRow(const std::string& label, const std::string& from, const std::string& to) const {
        Row row{label, {}, {}};
        for (const std::string& library : shown_) {
            const double a = value(library, "load", from);
            const double b = value(library, "load", to);
            const bool known = !std::isnan(a) && !std::isnan(b) && a > 0;
            row.cells.push_back(known ? number(b / a) + "×" : "–");
            row.raw[library] = known ? b / a : std::nan("");
        }
        return withRatio(row);
    }

    /// Peak resident growth during the load of the largest file, in MB and times its size.
    Row memoryRow(const std::string& label, const std::string& size) const {
        Row row{label, {}, {}};
        const auto bytes = fileBytes_.find(size);
        for (const std::string& library : shown_) {
            const auto found = results_.find(seriesKey(library, "load", size));
            std::string cell = "–";
            if (found != results_.end() && !found->second.rssKb.empty()) {
                const double mb = median(found->second.rssKb) * 1024 / 1e6;
                row.raw[library] = mb;
                cell = number(mb);
                if (bytes != fileBytes_.end() && bytes->second > 0) {
                    cell += " (" + number(mb * 1e6 / bytes->second) + "× file)";
                }
            }
            row.cells.push_back(cell);
        }
        return withRatio(row);
    }

private:
    /// Fills the ratio column, when shown, with today's ours divided by the baseline.
    Row withRatio(Row row) const {
        const auto column = std::find(shown_.begin(), shown_.end(), "ratio");
        if (column == shown_.end()) {
            return row;
        }
        const auto figure = [&](const char* library) {
            const auto found = row.raw.find(library);
            return found == row.raw.end() ? std::nan("") : found->second;
        };
        const double ours = figure("ours");
        const double base = figure("baseline");
        row.cells[static_cast<std::size_t>(column - shown_.begin())] =
            std::isnan(ours) || std::isnan(base) || base <= 0 ? "–" : number(ours / base) + "×";
        return row;
    }

    /// The median and its ratio to ours; for a run that exceeded the time limit, the limit as a
    /// lower bound ("> ..."), or "load > N s" when loading the file alone exceeded it.
    std::string timeCell(const std::string& library, const std::string& workload,
                         const std::string& size, double scale, double ours) const {
        const auto found = results_.find(seriesKey(library, workload, size));
        if (found != results_.end() && found->second.timeoutS > 0) {
            const double limit = found->second.timeoutS;
            if (found->second.loadTimedOut) {
                return "load > " + number(limit) + " s";
            }
            std::string cell = "> " + number(limit * 1e9 * scale);
            if (!std::isnan(ours) && ours > 0 && library != "ours" && library != "baseline") {
                cell += " (> " + number(limit * 1e9 * scale / ours) + "×)";
            }
            return cell;
        }
        const double v = value(library, workload, size, scale);
        std::string cell = std::isnan(v) ? "–" : number(v);
        if (!std::isnan(v) && library != "ours" && library != "baseline" && !std::isnan(ours) &&
            ours > 0) {
            cell += " (" + number(v / ours) + "×)";
        }
        return cell;
    }

    std::string problemMark(const std::string& library, const std::string& workload,
                            const std::string& size) const {
        const auto found = results_.find(seriesKey(library, workload, size));
        if (found == results_.end()) {
            return "";
        }
        return std::string(found->second.problems.empty() ? "" : " !") +
               (found->second.notes.empty() ? "" : " *");
    }

    const Results& results_;
    const std::vector<std::string>& shown_;
    const std::map<std::string, double>& fileBytes_;
};

std::vector<Row> buildRows(const TableBuilder& table) {
    std::vector<Row> rows;
    rows.push_back(
        table.timeRow("W0 open, read 20 entries, close, 16 KB [µs/run]", "small", "-", 1e-3));
    for (const std::string& size : sizes) {
        rows.push_back(table.timeRow("W1 load " + size + " MB [ms]", "load", size, 1e-6));
    }
    rows.push_back(table.timeRow("W2 lookup 10 MB [ns/read]", "lookup", "10", 1));
    rows.push_back(table.timeRow("W3 500 changes + save 10 MB [ms]", "save", "10", 1e-6));
    rows.push_back(table.flagRow("W3 saves atomically (file replaced)", "replaced"));
    rows.push_back(table.flagRow("W3 keeps every comment", "comments_kept"));
    rows.push_back(table.oursRow("W4 full stack lookup 10 MB [ns/read]", "stack", "10", "lookup"));
    rows.push_back(table.oursRow("W5 substituteVariables, 1 KB, 20 variables [ns/call]",
                                 "substitute", "-", ""));
    rows.push_back(table.timeRow("W6 lookup 1 MB [ns/read]", "lookup", "1", 1));
    rows.push_back(table.timeRow("W6 lookup 100 MB [ns/read]", "lookup", "100", 1));
    rows.push_back(table.growthRow("W6 load growth 1 → 10 MB", "1", "10"));
    rows.push_back(table.growthRow("W6 load growth 10 → 100 MB", "10", "100"));
    rows.push_back(table.memoryRow("Peak memory growth, W1 100 MB [MB]", "100"));
    return rows;
}

/// "a ÷ b" as a ratio cell, "–" when either is missing or b is the same program as a.
std::string ratioCell(double a, double b, bool same) {
    return same || std::isnan(a) || std::isnan(b) || b <= 0 ? "–" : number(a / b) + "×";
}

/// The table of W0 as whole processes: one row per program, its median and its ratios to
/// qconfig and to the C++ floor.
std::vector<Row> processRows(const Results& results) {
    const auto timeOf = [&](const std::string& tool) {
        const auto found = results.find(seriesKey("process", tool, "-"));
        return found == results.end() ? std::nan("") : median(found->second.values) * 1e-6;
    };
    const double ours = timeOf("qconfig");
    const double floor = timeOf("floor-cxx");
    std::vector<Row> rows;
    for (const auto& [tool, label] : processes) {
        const double ms = timeOf(tool);
        if (std::isnan(ms)) {
            continue;
        }
        const std::string shown = tool == "qconfig-baseline" ? label + baselineCommit : label;
        rows.push_back(Row{shown,
                           {number(ms), ratioCell(ms, ours, tool == "qconfig"),
                            ratioCell(ms, floor, tool == "floor-cxx")},
                           {}});
    }
    return rows;
}

std::vector<std::string> shownLibraries(const Results& results) {
    std::vector<std::string> shown;
    for (const auto& [program, display] : libraries) {
        const std::string prefix = program + "|";
        const auto found = results.lower_bound(prefix);
        if (found != results.end() && found->first.compare(0, prefix.size(), prefix) == 0) {
            shown.push_back(program);
            if (program == "baseline") {
                shown.push_back("ratio");
            }
        }
    }
    return shown;
}

std::string displayName(const std::string& program) {
    for (const auto& [name, display] : libraries) {
        if (name == program) {
            return program == "baseline" || program == "ratio" ? display + baselineCommit : display;
        }
    }
    return program;
}

/// Display width of a UTF-8 text: its code points.
std::size_t width(const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

void printPlain(std::ostream& out, const std::vector<std::string>& header,
                const std::vector<Row>& rows) {
    std::vector<std::size_t> widths(header.size());
    const auto widen = [&](std::size_t column, const std::string& text) {
        widths[column] = std::max(widths[column], width(text));
    };
    for (std::size_t c = 0; c < header.size(); ++c) {
        widen(c, header[c]);
    }
    for (const Row& row : rows) {
        widen(0, row.label);
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            widen(c + 1, row.cells[c]);
        }
    }
    const auto cell = [&](std::size_t column, const std::string& text) {
        out << text << std::string(widths[column] - width(text) + 2, ' ');
    };
    for (std::size_t c = 0; c < header.size(); ++c) {
        cell(c, header[c]);
    }
    out << '\n';
    for (const Row& row : rows) {
        cell(0, row.label);
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            cell(c + 1, row.cells[c]);
        }
        out << '\n';
    }
}

void printMarkdown(std::ostream& out, const std::vector<std::string>& header,
                   const std::vector<Row>& rows) {
    out << '|';
    for (const std::string& name : header) {
        out << ' ' << name << " |";
    }
    out << "\n|";
    for (std::size_t c = 0; c < header.size(); ++c) {
        out << (c == 0 ? "---|" : "---:|");
    }
    out << '\n';
    for (const Row& row : rows) {
        out << "| " << row.label << " |";
        for (const std::string& text : row.cells) {
            out << ' ' << text << " |";
        }
        out << '\n';
    }
}

std::string machineLine(std::map<std::string, std::string> machine) {
    std::string cpu = machine["cpu"];
    std::replace(cpu.begin(), cpu.end(), '_', ' ');
    std::string line = "Machine: " + machine["cores"] + " cores" + (cpu.empty() ? "" : ", " + cpu) +
                       "; median of " + machine["rounds"] +
                       " rounds, libraries run alternately; ratio = library ÷ ours (above 1: ours "
                       "is faster).";
    if (!baselineCommit.empty()) {
        line +=
            " Ours at " + baselineCommit +
            ": the same programs built at that commit, run in the same rounds; ours ÷ ours at " +
            baselineCommit + " below 1: today's is faster.";
    }
    return line;
}

/// The scaling data: one line per size, load time [ms] and lookup time [ns] per library.
void writePlotData(const char* path, const TableBuilder& table,
                   const std::vector<std::string>& shown) {
    std::ofstream out(path);
    out << "# size_MB";
    for (const std::string& library : shown) {
        out << ' ' << library << "_load_ms " << library << "_lookup_ns";
    }
    out << '\n';
    for (const std::string& size : sizes) {
        out << size;
        for (const std::string& library : shown) {
            const double load = table.value(library, "load", size, 1e-6);
            const double lookup = table.value(library, "lookup", size);
            out << ' ' << (std::isnan(load) ? "NaN" : std::to_string(load)) << ' '
                << (std::isnan(lookup) ? "NaN" : std::to_string(lookup));
        }
        out << '\n';
    }
}

/// A gnuplot script drawing load time and lookup time against the file size, log-log.
void writePlotScript(const char* path, const char* data, const char* png,
                     const std::vector<std::string>& shown) {
    std::ofstream out(path);
    out << "set terminal pngcairo size 1400,600 font 'sans,11'\n"
        << "set output '" << png << "'\n"
        << "set datafile missing 'NaN'\n"
        << "set logscale xy\nset grid\nset key left top\nset xtics (1, 10, 100)\n"
        << "set xlabel 'profile size [MB]'\nset multiplot layout 1,2\n"
        << "set title 'W1 load: time to open, ready for lookups'\nset ylabel 'ms'\nplot ";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        out << (i ? ", " : "") << "'" << data << "' using 1:" << 2 + 2 * i
            << " with linespoints lw 2 title '" << displayName(shown[i]) << "'";
    }
    out << "\nset title 'W2 lookup: time per read'\nset ylabel 'ns per read'\nplot ";
    bool first = true;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == "memchr") {
            continue;
        }
        out << (first ? "" : ", ") << "'" << data << "' using 1:" << 3 + 2 * i
            << " with linespoints lw 2 title '" << displayName(shown[i]) << "'";
        first = false;
    }
    out << "\nunset multiplot\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: peers_report <results> <markdown> <plot-data> <plot-script> <png>\n");
        return 2;
    }
    std::map<std::string, std::string> machine;
    std::map<std::string, double> fileBytes;
    const Results results = readResults(argv[1], machine, fileBytes);
    const std::vector<std::string> shown = shownLibraries(results);
    const TableBuilder table(results, shown, fileBytes);
    const std::vector<Row> rows = buildRows(table);

    std::vector<std::string> header = {"Workload"};
    for (const std::string& library : shown) {
        header.push_back(displayName(library));
    }
    std::vector<std::string> problems;
    for (const auto& [key, series] : results) {
        for (const std::string& problem : series.problems) {
            problems.push_back("! " + problem);
        }
        for (const std::string& note : series.notes) {
            problems.push_back("* " + note);
        }
    }

    printPlain(std::cout, header, rows);
    std::cout << '\n' << machineLine(machine) << '\n';
    for (const std::string& problem : problems) {
        std::cout << problem << '\n';
    }

    std::ofstream markdown(argv[2]);
    printMarkdown(markdown, header, rows);
    markdown << '\n' << machineLine(machine) << '\n';
    markdown << '\n';
    for (const std::string& problem : problems) {
        markdown << "- " << (problem[0] == '*' ? "\\*" : "!") << ' ' << problem.substr(2) << '\n';
    }
    const std::vector<Row> wholeProcess = processRows(results);
    if (!wholeProcess.empty()) {
        const std::vector<std::string> processHeader = {"W0 as a whole process, 16 KB",
                                                        "median [ms]", "ratio to qconfig",
                                                        "ratio to the C++ floor"};
        std::cout << '\n';
        printPlain(std::cout, processHeader, wholeProcess);
        markdown << '\n';
        printMarkdown(markdown, processHeader, wholeProcess);
    }
    std::vector<std::string> plotted = shown;
    plotted.erase(std::remove(plotted.begin(), plotted.end(), "ratio"), plotted.end());
    writePlotData(argv[3], table, plotted);
    writePlotScript(argv[4], argv[3], argv[5], plotted);
    return 0;
}
