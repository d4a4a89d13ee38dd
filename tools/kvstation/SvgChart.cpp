// The chart of a report: seats in use over the period against the seats
// installed, as an SVG document a browser shows. Stretches in which the
// file was not read break the lines and are shaded.
#include <algorithm>
#include <cstdio>

#include "Report.h"
#include "SafeText.h"
#include "TimeText.h"

namespace {

constexpr int Width = 960, Height = 500;
constexpr int PlotLeft = 70, PlotRight = 930, PlotTop = 80, PlotBottom = 410;
constexpr const char* InUseColour = "#1f5fbf";
constexpr const char* InstalledColour = "#c0392b";
constexpr const char* GapColour = "#d9d9d9";

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

struct Scale {
  Span period;
  int64_t top;  // the count at the top of the plot

  double X(Millis at) const {
    return PlotLeft + double(at - period.since) * (PlotRight - PlotLeft) / double(period.until - period.since);
  }
  double Y(double count) const { return PlotBottom - count * (PlotBottom - PlotTop) / double(top); }
};

// The smallest step of the list that needs at most eight ticks for span.
template <typename T, size_t N>
T TickStep(const T (&steps)[N], T span) {
  for (const T step : steps) {
    if (span / step <= 8) return step;
  }
  return steps[N - 1] * (span / steps[N - 1] / 8 + 1);
}

void CountAxis(std::string& svg, const Scale& scale, int64_t step) {
  for (int64_t count = 0; count <= scale.top; count += step) {
    const std::string y = Number(scale.Y(double(count)));
    svg += "<line x1=\"" + std::to_string(PlotLeft) + "\" y1=\"" + y + "\" x2=\"" + std::to_string(PlotRight) +
           "\" y2=\"" + y + "\" stroke=\"#eeeeee\"/>\n";
    svg += "<text x=\"" + std::to_string(PlotLeft - 8) + "\" y=\"" + y +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + std::to_string(count) + "</text>\n";
  }
}

void TimeAxis(std::string& svg, const Scale& scale) {
  constexpr Millis S = 1000, M = 60 * S, H = 60 * M, D = 24 * H;
  static constexpr Millis Steps[] = {S,      2 * S,  5 * S,  10 * S, 15 * S, 30 * S, M,     2 * M,
                                     5 * M,  10 * M, 15 * M, 30 * M, H,      2 * H,  3 * H, 6 * H,
                                     12 * H, D,      2 * D,  7 * D,  14 * D, 28 * D};
  const Span& period = scale.period;
  const Millis span = period.until - period.since;
  const Millis step = TickStep(Steps, span);
  const char* format = step < M ? "%H:%M:%S" : step >= D ? "%Y-%m-%d" : span > D ? "%m-%d %H:%M" : "%H:%M";
  // Ticks fall on whole steps of local time.
  const Millis offset = LocalOffset(period.since);
  Millis tick = period.since - ((period.since + offset) % step + step) % step;
  for (tick = tick < period.since ? tick + step : tick; tick <= period.until; tick += step) {
    const std::string x = Number(scale.X(tick));
    svg += "<line x1=\"" + x + "\" y1=\"" + std::to_string(PlotBottom) + "\" x2=\"" + x + "\" y2=\"" +
           std::to_string(PlotBottom + 6) + "\" stroke=\"#333333\"/>\n";
    svg += "<text x=\"" + x + "\" y=\"" + std::to_string(PlotBottom + 22) + "\" text-anchor=\"middle\">" +
           Escaped(LocalTimeText(tick, format)) + "</text>\n";
  }
}

// One polyline for each run of columns in which something was recorded,
// a step for each column.
void StepLines(std::string& svg, const Scale& scale, const std::vector<Bucket>& columns, bool installed,
               const char* style) {
  std::string points;
  double lastY = -1;
  auto finish = [&] {
    if (!points.empty()) svg += "<polyline class=\"" + std::string(installed ? "installed" : "in-use") +
                                "\" fill=\"none\" " + style + " points=\"" + points + "\"/>\n";
    points.clear();
    lastY = -1;
  };
  for (const Bucket& column : columns) {
    if (!column.peak) {
      finish();
      continue;
    }
    const double y = scale.Y(double(installed ? column.seats : *column.peak));
    if (y != lastY) points += Number(scale.X(column.span.since)) + "," + Number(y) + " ";
    points += Number(scale.X(column.span.until)) + "," + Number(y) + " ";
    lastY = y;
  }
  finish();
}

void Legend(std::string& svg) {
  const std::string y = std::to_string(Height - 24);
  svg += "<g font-size=\"13\">\n";
  svg += "<line x1=\"70\" y1=\"" + y + "\" x2=\"100\" y2=\"" + y + "\" stroke=\"" + InUseColour +
         "\" stroke-width=\"2\"/><text x=\"106\" y=\"" + y + "\" dominant-baseline=\"middle\">seats in use</text>\n";
  svg += "<line x1=\"260\" y1=\"" + y + "\" x2=\"290\" y2=\"" + y + "\" stroke=\"" + InstalledColour +
         "\" stroke-width=\"2\" stroke-dasharray=\"6,4\"/><text x=\"296\" y=\"" + y +
         "\" dominant-baseline=\"middle\">seats installed</text>\n";
  svg += "<rect x=\"460\" y=\"" + std::to_string(Height - 31) + "\" width=\"30\" height=\"14\" fill=\"" + GapColour +
         "\"/><text x=\"496\" y=\"" + y + "\" dominant-baseline=\"middle\">file not read, or not watched</text>\n";
  svg += "</g>\n";
}

}  // namespace

std::string ChartSvg(const HistoryReport& report, const std::vector<Bucket>& columns) {
  int64_t most = 1;
  for (const Bucket& column : columns) {
    if (column.peak) most = std::max({most, *column.peak, column.seats});
  }
  static constexpr int64_t CountSteps[] = {1, 2, 5, 10, 20, 25, 50, 100};
  const int64_t countStep = TickStep(CountSteps, most);
  // A step of room above the highest line.
  const Scale scale{report.period, (most / countStep + 1) * countStep};

  const std::string title = "Seats in use: " + ShownPlain(report.file);
  const std::string period = LocalTimeText(report.period.since) + " to " + LocalTimeText(report.period.until);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(Width) + "\" height=\"" +
         std::to_string(Height) + "\" viewBox=\"0 0 " + std::to_string(Width) + " " + std::to_string(Height) +
         "\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#222222\">\n";
  svg += "<title>" + Escaped(title + ", " + period) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + std::to_string(Width / 2) + "\" y=\"30\" text-anchor=\"middle\" font-size=\"18\" " +
         "font-weight=\"bold\">" + Escaped(title) + "</text>\n";
  svg += "<text x=\"" + std::to_string(Width / 2) + "\" y=\"52\" text-anchor=\"middle\" font-size=\"13\">" +
         Escaped(period + " (local time)") + "</text>\n";
  for (const Gap& gap : report.gaps) {
    const double x = scale.X(gap.span.since);
    svg += "<rect class=\"gap\" x=\"" + Number(x) + "\" y=\"" + std::to_string(PlotTop) + "\" width=\"" +
           Number(std::max(1.0, scale.X(gap.span.until) - x)) + "\" height=\"" +
           std::to_string(PlotBottom - PlotTop) + "\" fill=\"" + GapColour + "\"><title>" + Escaped(gap.reason) +
           "</title></rect>\n";
  }
  CountAxis(svg, scale, countStep);
  TimeAxis(svg, scale);
  svg += "<path d=\"M" + std::to_string(PlotLeft) + "," + std::to_string(PlotTop) + " V" +
         std::to_string(PlotBottom) + " H" + std::to_string(PlotRight) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
  svg += "<text x=\"18\" y=\"" + std::to_string((PlotTop + PlotBottom) / 2) + "\" text-anchor=\"middle\" " +
         "transform=\"rotate(-90 18 " + std::to_string((PlotTop + PlotBottom) / 2) + ")\">seats</text>\n";
  StepLines(svg, scale, columns, true,
            (std::string("stroke=\"") + InstalledColour + "\" stroke-width=\"2\" stroke-dasharray=\"6,4\"").c_str());
  StepLines(svg, scale, columns, false, (std::string("stroke=\"") + InUseColour + "\" stroke-width=\"2\"").c_str());
  Legend(svg);
  return svg + "</svg>\n";
}
