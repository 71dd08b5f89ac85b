// The transfer adapter against bare Qt Network over the loopback server: a
// 100 MB download beside a plain QNetworkAccessManager GET written to a
// file, with the resident memory before and after (the adapter streams to
// disk), and a 10 MB upload beside a POST straight from a QFile, which shows
// what reading the body 100 bytes at a time costs. The two sides of each
// pair run interleaved, three times, in one benchmark; the counters are the
// means. Run alone: --benchmark_filter=FileTransfer.
#include "app/bridge/transfers/FileTransferAdapter.h"
#include "support/LoopbackHttpsServer.h"
#include "support/BenchApplication.h"
#include "support/BenchQuick.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

const int kTransferRepetitions = BenchData::QuickPass() ? 1 : 3;

void EnsureTransferBenchApplication()
{
    BenchData::Application();
}

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

template <typename Work>
double SecondsBesideLoop(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    TestSupport::RunBesideEventLoop(work, 600000);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A GET or POST with a network manager and event loop of the calling thread.
void BareTransfer(const QUrl& url, QFile* download, QFile* uploadBody)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    QNetworkReply* reply = nullptr;
    if (uploadBody != nullptr) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        reply = network.post(request, uploadBody);
    } else {
        reply = network.get(request);
    }
    QObject::connect(reply, &QNetworkReply::readyRead, [reply, download] {
        const QByteArray bytes = reply->readAll();
        if (download != nullptr)
            download->write(bytes);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    delete reply;
}

void BM_FileTransferDownload100MB(benchmark::State& state)
{
    EnsureTransferBenchApplication();
    TestSupport::LoopbackHttpsServer server;
    server.listen(QHostAddress::LocalHost);
    server.Serve("/big", {QByteArray(BenchData::Sized(100 * 1024 * 1024), 'd')});
    QTemporaryDir folder;
    const std::string target = folder.filePath("adapter.bin").toStdString();
    FileTransferAdapter adapter;
    for (auto _ : state) {
        double adapterSeconds = 0;
        double bareSeconds = 0;
        const double residentBefore = ResidentMegabytes();
        for (int repetition = 0; repetition < kTransferRepetitions; ++repetition) {
            adapterSeconds += SecondsBesideLoop(
                [&] { benchmark::DoNotOptimize(adapter.downloadFile(server.Url("/big").toStdString(), target)); });
            bareSeconds += SecondsBesideLoop([&] {
                QFile file(folder.filePath("bare.bin"));
                file.open(QIODevice::WriteOnly);
                BareTransfer(QUrl(server.Url("/big")), &file, nullptr);
            });
        }
        state.counters["adapter_s"] = adapterSeconds / kTransferRepetitions;
        state.counters["bare_s"] = bareSeconds / kTransferRepetitions;
        state.counters["rss_before_MB"] = residentBefore;
        state.counters["rss_after_MB"] = ResidentMegabytes();
    }
}
BENCHMARK(BM_FileTransferDownload100MB)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FileTransferUpload10MB(benchmark::State& state)
{
    EnsureTransferBenchApplication();
    TestSupport::LoopbackHttpsServer server;
    server.listen(QHostAddress::LocalHost);
    server.Serve("/put", {"ok"});
    QTemporaryDir folder;
    const QString source = folder.filePath("upload.bin");
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(BenchData::Sized(10 * 1024 * 1024), 'u'));
    }
    const std::string destination = "127.0.0.1:" + std::to_string(server.serverPort()) + "/put";
    FileTransferAdapter adapter;
    for (auto _ : state) {
        double adapterSeconds = 0;
        double bareSeconds = 0;
        for (int repetition = 0; repetition < kTransferRepetitions; ++repetition) {
            adapterSeconds += SecondsBesideLoop([&] { adapter.uploadFile(source.toStdString(), destination, false); });
            bareSeconds += SecondsBesideLoop([&] {
                QFile file(source);
                file.open(QIODevice::ReadOnly);
                BareTransfer(QUrl(server.Url("/put")), nullptr, &file);
            });
        }
        state.counters["adapter_s"] = adapterSeconds / kTransferRepetitions;
        state.counters["bare_s"] = bareSeconds / kTransferRepetitions;
    }
}
BENCHMARK(BM_FileTransferUpload10MB)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
