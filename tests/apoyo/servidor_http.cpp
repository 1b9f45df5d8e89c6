/*
 * Runs two loopback servers, each on a thread of its own and on a port the kernel picks. The plain
 * one binds in its constructor but serves only after iniciar, which leaves room to add routes; its
 * destructor wakes handlers waiting in demorar before it stops and joins. The TLS one builds its
 * certificate, listens and starts its thread in the constructor, then takes one connection at a
 * time until parando_ is set.
 */
#include "apoyo/servidor_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vantel::prueba {

ServidorHttp::ServidorHttp() : servidor_(std::make_unique<httplib::Server>()) {
  // One request per connection: a kept-alive connection would hold a worker, and the server's
  // stop, until the client let it go.
  servidor_->new_task_queue = [] { return new httplib::ThreadPool(16); };
  servidor_->set_keep_alive_max_count(1);
  puerto_ = servidor_->bind_to_any_port("127.0.0.1");
  if (puerto_ <= 0) throw std::runtime_error("no se pudo abrir un puerto de prueba");
}

void ServidorHttp::iniciar() {
  hilo_ = std::thread([this] { servidor_->listen_after_bind(); });
  // A stop before the loop runs would be missed and the join would wait for ever.
  while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServidorHttp::~ServidorHttp() {
  {
    // The flag changes under the mutex so that a demorar between its check and its wait can't miss
    // the notification and sleep its full time.
    std::lock_guard l(mutex_);
    parando_ = true;
  }
  parar_.notify_all();
  // Only a running server closes its listening socket when stopped.
  if (!hilo_.joinable()) iniciar();
  servidor_->stop();
  if (hilo_.joinable()) hilo_.join();
}

std::string ServidorHttp::base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

bool ServidorHttp::demorar(std::chrono::milliseconds d) {
  std::unique_lock l(mutex_);
  // wait_for returns the predicate's value, so a full wait gives true and a stop, even one already
  // under way, gives false at once.
  return !parar_.wait_for(l, d, [this] { return parando_; });
}

struct ServidorTlsAutofirmado::Estado {
  SSL_CTX* contexto = nullptr;
  ~Estado() {
    if (contexto) SSL_CTX_free(contexto);
  }
};

namespace {

// A P-256 key and a certificate for 127.0.0.1 signed by that same key.
SSL_CTX* contexto_autofirmado() {
  EVP_PKEY* clave = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!clave || !cert) throw std::runtime_error("openssl: sin clave");
  // The version field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago, so a small clock difference doesn't make it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
  X509_set_pubkey(cert, clave);
  X509_NAME* nombre = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(nombre, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equal to subject, with the signature from its own key below, is what makes it
  // self-signed.
  X509_set_issuer_name(cert, nombre);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
  }
  X509_sign(cert, clave, EVP_sha256());
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, clave);
  // The context holds its own references to both, so these can go.
  X509_free(cert);
  EVP_PKEY_free(clave);
  return ctx;
}

}  // namespace

ServidorTlsAutofirmado::ServidorTlsAutofirmado() : estado_(std::make_unique<Estado>()) {
  estado_->contexto = contexto_autofirmado();
  escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  dir.sin_port = 0;
  if (::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(escucha_, 16) != 0) {
    throw std::runtime_error("no se pudo abrir un puerto TLS de prueba");
  }
  socklen_t largo = sizeof dir;
  ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&dir), &largo);
  puerto_ = ntohs(dir.sin_port);
  hilo_ = std::thread([this] { atender(); });
}

ServidorTlsAutofirmado::~ServidorTlsAutofirmado() {
  parando_ = true;
  if (hilo_.joinable()) hilo_.join();
  ::close(escucha_);
}

void ServidorTlsAutofirmado::atender() {
  while (!parando_) {
    pollfd p{escucha_, POLLIN, 0};
    // The 50 ms limit lets the loop look at parando_ again when nobody connects, which bounds the
    // join in the destructor.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Connections share this one thread; a client that sends nothing fails its read after 2
    // seconds instead of holding it.
    timeval limite{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    // Counted before the handshake: a client that refuses the certificate raises conexiones_ but
    // not respondidas_.
    ++conexiones_;
    SSL* ssl = SSL_new(estado_->contexto);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      char pedido[4096];
      if (SSL_read(ssl, pedido, sizeof pedido) > 0) {
        constexpr char respuesta[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, respuesta, sizeof respuesta - 1);
        ++respondidas_;
      }
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
  }
}

}  // namespace vantel::prueba
