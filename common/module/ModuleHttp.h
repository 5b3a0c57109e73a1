#pragma once
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"

namespace velunta {

class EventLoop;
class HandleBook;

// A module's requests to the school-data server (both servers are one host): GET, form POST and
// multipart upload by a path from the server's root ("server_api/lho/get_lho.php"). Every request
// is closed with the module's scope; dropping one cancels it earlier. Without a network in the run
// a request fails as an I/O error, in a later turn.
class ModuleHttp {
public:
    ModuleHttp(EventLoop& loop, HttpClient* client, std::string serverHost, HandleBook& book)
        : m_loop(loop), m_client(client), m_server_host(std::move(serverHost)), m_book(book) {}

    // The server's root followed by the path.
    std::string urlOf(const std::string& path) const;

    std::shared_ptr<Closeable> get(const std::string& path, HttpHandlers handlers, HttpGetOptions options = {});
    std::shared_ptr<Closeable> postForm(const std::string& path, const HttpClient::Fields& fields,
                                        HttpHandlers handlers);
    std::shared_ptr<Closeable> upload(const std::string& path, const HttpClient::UploadFile& file,
                                      const std::string& textName, const std::string& textValue,
                                      HttpHandlers handlers);

private:
    std::shared_ptr<Closeable> failLater(HttpHandlers handlers);

    EventLoop& m_loop;
    HttpClient* m_client;
    std::string m_server_host;
    HandleBook& m_book;
};

} // namespace velunta
