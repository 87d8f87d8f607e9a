// Times the generation run in the window against the same run without one, in one process
// and alternately, so that start-up costs (Qt, fonts) stay out of the comparison.
//   window_run FOLDER [ROUNDS=5]
// Prints the median seconds of each and their ratio.
#include "batch_runner.h"
#include "form1.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

template <typename F>
double seconds(F&& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Form1 form(argv[1]);
    if (form.Form_Load())
        return 1;
    form.show();
    QApplication::processEvents();
    auto* button = form.findChild<QPushButton*>("re_mirelta");
    std::vector<double> batch, window;
    for (int round = 0; round < rounds; ++round) {
        batch.push_back(seconds([&] {
            if (std::freopen("/dev/null", "w", stdout) == nullptr || BatchRunner(argv[1]).run() != 0)
                std::exit(1);
        }));
        window.push_back(seconds([&] { button->click(); }));
    }
    std::freopen("/dev/tty", "w", stdout);
    std::fprintf(stderr, "batch run %.3f s, window run %.3f s (%+.0f%%)\n", median(batch), median(window),
                 (median(window) / median(batch) - 1) * 100);
    return 0;
}
