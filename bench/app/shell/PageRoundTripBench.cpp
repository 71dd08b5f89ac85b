// The page's round trip, measured by hand under a virtual display:
//   QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-zygote --disable-gpu"
//   xvfb-run -a build/bench/kelvane_shell_bench
// A request answered at once ("IsDataEngineStarted") from the page's post to
// its nativeBridge.receive, beside a bare web-channel echo whose slot answers
// with runJavaScript at once; repetitions interleaved. Then how many scripts
// a second the view runs in the page, sent from a worker thread.
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/window/AssetScheme.h"
#include "app/shell/window/QuarvoSuiteWebView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonValue>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineWidgets/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Drives two web pages from one thread: the page loops start each trip as the one before it ends
// and keep the times in a page-side global named bench, which the C++ side polls and then reads
// back. EvaluateInPage underlies it all, turning the asynchronous script call into a waiting one
// by processing Qt events, and WaitForPage and RunTrips build on it. The program waits until both
// pages are ready, alternates rounds between them and prints percentiles, then counts scripts sent
// by a worker while the main thread keeps processing events.
constexpr int kRounds = 10;
constexpr int kTripsPerRound = 200;

// The result callback arrives through this thread's event loop, so the wait must process events;
// blocking here would keep the answer from coming. On a timeout the returned QVariant is invalid,
// which callers read as false, 0 or an empty list.
QVariant EvaluateInPage(QWebEnginePage* page, const QString& script, int timeoutMs = 60000)
{
    QVariant value;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return value;
}

bool WaitForPage(QWebEnginePage* page, const QString& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        // A poll that gets no answer within a second counts as false and is tried again. The
        // 30-second limit is checked between polls, so the last one can run slightly past it.
        if (EvaluateInPage(page, condition, 1000).toBool())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Runs the page's loop of sequential trips and collects each trip's time in
// milliseconds, measured in the page.
std::vector<double> RunTrips(QWebEnginePage* page, const QString& startLoop)
{
    // Replaces bench with a fresh object, so no times carry over from the previous round. The call
    // returns once the loop has posted its first message; the remaining trips run while bench.done
    // is polled.
    EvaluateInPage(page, QStringLiteral("bench = {times: [], done: false}; (%1)(%2);").arg(startLoop).arg(kTripsPerRound));
    WaitForPage(page, QStringLiteral("bench.done"));
    std::vector<double> times;
    for (const QVariant& time : EvaluateInPage(page, QStringLiteral("bench.times")).toList())
        times.push_back(time.toDouble());
    return times;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With 2,000 sorted values, fraction 0.5 picks index 1000 and 0.99 picks index 1980. The min
    // keeps a fraction of 1.0 on the last element.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

// The bare channel: the slot answers the page at once.
class BenchEcho : public QObject {
    Q_OBJECT

public:
    explicit BenchEcho(QWebEnginePage* page) : m_page(page) {}

public Q_SLOTS:
    void post(const QJsonValue&) { m_page->runJavaScript(QStringLiteral("bench.echoed();")); }

private:
    // Not owned; the page must outlive this object.
    QWebEnginePage* m_page;
};

const char* kEchoPage = R"(<!doctype html><html><head><meta charset="utf-8">
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script>
var echo = null;
new QWebChannel(qt.webChannelTransport, function (channel) { echo = channel.objects.echo; });
</script></head><body></body></html>)";

// The clock restarts after the finished trip is stored, so that bookkeeping stays out of the next
// time. The length check precedes the next post, so exactly count trips are made.
const char* kEchoLoop = R"((function (count) {
  var started = 0;
  bench.echoed = function () {
    bench.times.push(performance.now() - started);
    if (bench.times.length === count) { bench.done = true; return; }
    started = performance.now(); echo.post('x');
  };
  started = performance.now(); echo.post('x');
}))";

// Takes over nativeBridge.receive, so any reply ends the current trip. The request text is built
// once, outside the timed part, and its id can repeat because only one request is in flight.
const char* kRequestLoop = R"((function (count) {
  var started = 0;
  var request = JSON.stringify({jsonrpc: '2.0', requestId: 'b', object: 'DataEngineHandler',
                                method: 'IsDataEngineStarted', params: {}});
  nativeBridge.receive = function () {
    bench.times.push(performance.now() - started);
    if (bench.times.length === count) { bench.done = true; return; }
    started = performance.now(); chrome.webview.postMessage(request);
  };
  started = performance.now(); chrome.webview.postMessage(request);
}))";

}  // namespace

int main(int argc, char** argv)
{
    AssetScheme::Register();
    // Qt requires this attribute to be set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QTemporaryDir home;
    // Set before the view model exists, so whatever it starts already sees the temporary folder.
    qputenv("KELVANE_HOME", home.path().toUtf8());
    const QString assets = QStringLiteral(KELVANE_TEST_PAGE_DIR);

    KelvaneViewModel viewModel;
    viewModel.StartDispatcher({QStringLiteral("en-US")});
    QuarvoSuiteWebView webView(assets);
    webView.OnNavigatedTo(&viewModel);
    webView.show();
    webView.Open();
    QWebEnginePage* page = webView.View()->page();
    if (!WaitForPage(page, QStringLiteral("typeof testPage !== 'undefined'"))) {
        std::fputs("the test page did not load\n", stderr);
        return 1;
    }
    while (!webView.IsConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QWebEngineView echoView;
    QWebChannel echoChannel;
    BenchEcho echo(echoView.page());
    echoChannel.registerObject(QStringLiteral("echo"), &echo);
    // The channel is attached before the HTML is set, because the page's script uses
    // qt.webChannelTransport as it loads. The qrc base URL lets that page load qwebchannel.js from
    // the resources.
    echoView.page()->setWebChannel(&echoChannel);
    echoView.setHtml(QString::fromUtf8(kEchoPage), QUrl(QStringLiteral("qrc:///")));
    echoView.show();
    // The page's echo variable stays null until the channel handshake completes; the typeof test
    // covers the time before the script has run.
    if (!WaitForPage(echoView.page(), QStringLiteral("typeof echo !== 'undefined' && echo !== null"))) {
        std::fputs("the echo page did not load\n", stderr);
        return 1;
    }

    std::vector<double> requestTimes;
    std::vector<double> echoTimes;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<double> requests = RunTrips(page, QString::fromUtf8(kRequestLoop));
        const std::vector<double> echoes = RunTrips(echoView.page(), QString::fromUtf8(kEchoLoop));
        requestTimes.insert(requestTimes.end(), requests.begin(), requests.end());
        echoTimes.insert(echoTimes.end(), echoes.begin(), echoes.end());
    }
    const double requestP50 = Percentile(requestTimes, 0.5);
    const double echoP50 = Percentile(echoTimes, 0.5);
    std::printf("request round trip: p50 %.3f ms, p99 %.3f ms (%zu trips)\n", requestP50,
                Percentile(requestTimes, 0.99), requestTimes.size());
    std::printf("bare channel echo:  p50 %.3f ms, p99 %.3f ms (%zu trips)\n", echoP50, Percentile(echoTimes, 0.99),
                echoTimes.size());
    std::printf("ratio of the p50s:  %.2f\n", echoP50 > 0 ? requestP50 / echoP50 : 0.0);

    // Scripts sustained: a worker sends for two seconds; the page counts.
    EvaluateInPage(page, QStringLiteral("bench = {count: 0};"));
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        while (sending.load()) {
            webView.RunScript("bench.count++;");
            // The pause lasts at least 200 microseconds, so at most about 5,000 scripts a second
            // are offered, which caps the rate reported below.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The flag must be cleared before the join, or the worker's loop would never end.
    sending = false;
    sender.join();
    const double seconds = clock.elapsed() / 1000.0;
    // Makes one more trip through the page, processing events meanwhile, before the count is read.
    // The elapsed time is already fixed, so this wait does not lengthen it.
    WaitForPage(page, QStringLiteral("true"));
    const double counted = EvaluateInPage(page, QStringLiteral("bench.count")).toDouble();
    std::printf("scripts run in the page: %.0f a second (sender offers one every 0.2 ms)\n", counted / seconds);
    viewModel.Shutdown();
    return 0;
}

#include "PageRoundTripBench.moc"
