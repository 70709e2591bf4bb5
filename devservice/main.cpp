// The stand-in service as a program: serves on loopback until interrupted, logging every request
// and whatever the service would mail or show.
#include "devservice/dev_service.h"
#include "devservice/service_routes.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

int usage()
{
    std::cerr << "usage: devservice [--host ADDRESS] [--port PORT]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string host = "127.0.0.1";
    int port = 8787;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (arg == "--host" && i + 1 < argc)
            host = argv[++i];
        else
            return usage();
    }

    devservice::DevService service;
    service.setLog([](const std::string &line) { std::cout << line << std::endl; });
    const auto routes = devservice::installServiceRoutes(service);

    if (!service.start(host, port)) {
        if (service.portInUse())
            std::cerr << "devservice: port " << port << " is in use\n";
        else
            std::cerr << "devservice: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "devservice: listening on http://" << host << ":" << service.port() << std::endl;

    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    char byte = 0;
    while (::read(signalPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    service.stop();
    std::cout << "devservice: stopped" << std::endl;
    return 0;
}
