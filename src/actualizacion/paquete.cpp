#include "actualizacion/paquete.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "actualizacion/instalacion.h"
#include "plataforma/actualizacion.h"
#include "plataforma/archivos.h"
#include "plataforma/biblioteca.h"
#include "plataforma/plataforma.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

namespace {

// libarchive is loaded the first time a package is read, not when the program starts: it brings
// a dozen libraries (XML, ICU, compressors) that no other start needs. The functions are called
// through this table, by their own declarations.
struct Libarchive {
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_read_support_format_tar) support_format_tar = nullptr;
  decltype(&archive_read_support_filter_gzip) support_filter_gzip = nullptr;
  decltype(&archive_read_open_filename) open_filename = nullptr;
  decltype(&archive_read_next_header) next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_error_string) error_string = nullptr;
  decltype(&archive_entry_pathname) entry_pathname = nullptr;
  decltype(&archive_entry_filetype) entry_filetype = nullptr;
  decltype(&archive_entry_hardlink) entry_hardlink = nullptr;
  decltype(&archive_entry_symlink) entry_symlink = nullptr;
  decltype(&archive_entry_size_is_set) entry_size_is_set = nullptr;
  decltype(&archive_entry_size) entry_size = nullptr;
  // True only when every pointer above was found; it must be tested before any of them is called.
  bool completa = false;
};

using plataforma::cargar;

// Loaded once, thread-safely, and kept for the rest of the process; all or nothing.
const Libarchive& libarchive() {
  static const Libarchive l = [] {
    Libarchive c;
    // `RTLD_NOW` makes unresolved symbols fail here rather than in the middle of a package, and
    // `RTLD_LOCAL` keeps the library's symbols from serving libraries loaded later.
    void* b = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    if (b == nullptr) return c;
    cargar(b, c.read_new, "archive_read_new");
    cargar(b, c.read_free, "archive_read_free");
    cargar(b, c.support_format_tar, "archive_read_support_format_tar");
    cargar(b, c.support_filter_gzip, "archive_read_support_filter_gzip");
    cargar(b, c.open_filename, "archive_read_open_filename");
    cargar(b, c.next_header, "archive_read_next_header");
    cargar(b, c.read_data, "archive_read_data");
    cargar(b, c.error_string, "archive_error_string");
    cargar(b, c.entry_pathname, "archive_entry_pathname");
    cargar(b, c.entry_filetype, "archive_entry_filetype");
    cargar(b, c.entry_hardlink, "archive_entry_hardlink");
    cargar(b, c.entry_symlink, "archive_entry_symlink");
    cargar(b, c.entry_size_is_set, "archive_entry_size_is_set");
    cargar(b, c.entry_size, "archive_entry_size");
    c.completa = c.read_new && c.read_free && c.support_format_tar && c.support_filter_gzip && c.open_filename &&
                 c.next_header && c.read_data && c.error_string && c.entry_pathname && c.entry_filetype &&
                 c.entry_hardlink && c.entry_symlink && c.entry_size_is_set && c.entry_size;
    return c;
  }();
  return l;
}

struct LiberarLector {
  // Runs only for a reader that was created, which implies a complete table.
  void operator()(archive* a) const { libarchive().read_free(a); }
};

// The match is exact, so "./vantel" or "bin/vantel" is as unknown as any foreign name.
std::optional<std::size_t> indice_de(std::string_view nombre) {
  for (std::size_t i = 0; i < archivos_del_paquete.size(); ++i) {
    if (archivos_del_paquete[i] == nombre) return i;
  }
  return std::nullopt;
}

bool es_ejecutable(std::string_view nombre) { return nombre == archivo_del_programa || nombre.ends_with(".so"); }

std::string texto_del_lector(archive* a) {
  // libarchive may have no message to give and returns null then.
  const char* t = libarchive().error_string(a);
  return t != nullptr ? std::string(t) : std::string("archivo ilegible");
}

// The suffix keeps the backup apart from the new file, which sits in the same folder under the
// member's own name: "vantel" beside "vantel.anterior".
fs::path copia_de_respaldo(const fs::path& carpeta, std::string_view nombre) {
  return carpeta / (std::string(nombre) + ".anterior");
}

}  // namespace

std::vector<fs::path> destinos_del_paquete(const fs::path& instalado) {
  std::vector<fs::path> d;
  for (std::string_view nombre : archivos_del_paquete) {
    // For `instalado` = /opt/x/programa, "vantel" goes to /opt/x/programa and "agente.apk" to
    // /opt/x/agente.apk.
    d.push_back(nombre == archivo_del_programa ? instalado : instalado.parent_path() / nombre);
  }
  return d;
}

// On an error, members already unpacked stay in `carpeta`, so its contents may be used only after
// success.
Hecho desempacar_paquete(const fs::path& paquete, const fs::path& carpeta, fs::perms permisos) {
  const Libarchive& la = libarchive();
  if (!la.completa) return unexpected(std::string("no se pudo cargar libarchive.so.13"));
  std::unique_ptr<archive, LiberarLector> a(la.read_new());
  if (!a) return unexpected(std::string("sin memoria"));
  // Tar only, plain or gzip: no other format or filter reaches this reader.
  la.support_format_tar(a.get());
  la.support_filter_gzip(a.get());
  if (la.open_filename(a.get(), paquete.c_str(), 65536) != ARCHIVE_OK) {
    return unexpected("el paquete no es un archivo tar: " + texto_del_lector(a.get()));
  }
  std::array<bool, archivos_del_paquete.size()> vistos{};
  for (;;) {
    // The entry belongs to the reader and is reused by the next header call, so it is neither
    // freed nor kept.
    archive_entry* e = nullptr;
    int r = la.next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return unexpected("el paquete esta dañado: " + texto_del_lector(a.get()));
    const char* crudo = la.entry_pathname(e);
    std::string nombre = crudo != nullptr ? crudo : "";
    // Only the known bare names: the package never chooses a path of its own.
    auto i = indice_de(nombre);
    if (!i) return unexpected("el paquete trae un archivo desconocido: " + nombre);
    if (vistos[*i]) return unexpected("el paquete trae dos veces " + nombre);
    // A hard link can be reported with a regular file's type, hence the separate link tests. The
    // size must be present because it is compared with the bytes written below.
    if (la.entry_filetype(e) != AE_IFREG || la.entry_hardlink(e) != nullptr || la.entry_symlink(e) != nullptr ||
        !la.entry_size_is_set(e) || la.entry_size(e) < 0) {
      return unexpected("en el paquete, " + nombre + " no es un archivo comun");
    }
    vistos[*i] = true;

    fs::path ruta = carpeta / nombre;
    // The data goes to a temporary name first and takes the member's name only when whole, so a
    // failure midway leaves no cut file under that name.
    auto destino = plataforma::ArchivoEnCurso::crear(carpeta, "." + nombre + ".parcial-");
    if (!destino) return unexpected("no se pudo desempacar " + nombre + ": " + destino.error());
    la_int64_t escrito = 0;
    char bloque[65536];
    for (;;) {
      la_ssize_t n = la.read_data(a.get(), bloque, sizeof bloque);
      // Warnings are negative too, so even a read that libarchive could go on from ends the
      // unpacking.
      if (n < 0) return unexpected("el paquete esta dañado: " + texto_del_lector(a.get()));
      if (n == 0) break;
      if (auto w = destino->escribir(bloque, static_cast<std::size_t>(n)); !w) {
        return unexpected("no se pudo desempacar " + nombre + ": " + w.error());
      }
      escrito += static_cast<la_int64_t>(n);
    }
    if (escrito != la.entry_size(e)) {
      return unexpected("el paquete esta cortado en " + nombre);
    }
    // With `permisos` 0755, "vantel" and "vantel-ventana.so" get 0755 and "agente.apk" gets 0644.
    fs::perms modo = es_ejecutable(nombre) ? permisos : permisos & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // Contents and mode are settled before the rename, so the member's name never shows a file
    // that is still missing either.
    if (auto t = destino->terminar(); !t) return unexpected("no se pudo desempacar " + nombre + ": " + t.error());
    if (auto p = destino->permisos(modo); !p) return unexpected("no se pudo desempacar " + nombre + ": " + p.error());
    if (auto m = plataforma::reemplazar_archivo(destino->ruta(), ruta); !m) {
      return unexpected("no se pudo desempacar " + nombre + ": " + m.error());
    }
    destino->conservar();
  }
  for (std::size_t i = 0; i < archivos_del_paquete.size(); ++i) {
    // Repeated names were refused above, so passing this loop means each member came exactly once.
    if (!vistos[i]) return unexpected("el paquete no trae " + std::string(archivos_del_paquete[i]));
  }
  return {};
}

namespace {

// The update's record in its folder: written before the first move, it names the files the
// installation had (one a line); the second is written before the old version is put back.
constexpr std::string_view marca_colocando = ".colocando";
constexpr std::string_view marca_devolviendo = ".devolviendo";

// A mark is there whole or not at all.
Hecho escribir_marca(const fs::path& carpeta, std::string_view nombre, std::string_view contenido) {
  auto a = plataforma::ArchivoEnCurso::crear(carpeta, std::string(nombre) + "-");
  if (!a) return unexpected(a.error());
  if (auto e = a->escribir(contenido.data(), contenido.size()); !e) return e;
  if (auto t = a->terminar(); !t) return t;
  if (auto m = plataforma::reemplazar_archivo(a->ruta(), carpeta / nombre); !m) return m;
  a->conservar();
  return {};
}

// Which of the package's files the installation had before the moves; nullopt when no move was
// recorded.
std::optional<std::array<bool, archivos_del_paquete.size()>> archivos_que_habia(const fs::path& carpeta) {
  std::ifstream f(carpeta / marca_colocando, std::ios::binary);
  if (!f) return std::nullopt;
  std::array<bool, archivos_del_paquete.size()> habia{};
  for (std::string linea; std::getline(f, linea);) {
    if (auto i = indice_de(linea)) habia[*i] = true;
  }
  return habia;
}

bool existe(const fs::path& ruta) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(ruta, ec));
}

Hecho mover(const Reemplazo& reemplazar, const fs::path& desde, const fs::path& hacia) {
  return reemplazar ? reemplazar(desde, hacia) : plataforma::reemplazar_archivo(desde, hacia);
}

}  // namespace

Resultado<void, FalloAlColocar> colocar_paquete(const fs::path& carpeta, const fs::path& instalado,
                                                const Reemplazo& reemplazar) {
  auto destinos = destinos_del_paquete(instalado);
  // The backups are second names of the installed files (same file system as the folder), so
  // putting one back is a single rename that cannot run out of space.
  std::string habia;
  for (std::size_t i = 0; i < destinos.size(); ++i) {
    if (!existe(destinos[i])) continue;
    fs::path respaldo = copia_de_respaldo(carpeta, archivos_del_paquete[i]);
    if (::link(destinos[i].c_str(), respaldo.c_str()) != 0) {
      return unexpected(FalloAlColocar{"no se pudo respaldar " + destinos[i].filename().string() + ": " +
                                           plataforma::texto_de_error(errno),
                                       true});
    }
    habia += std::string(archivos_del_paquete[i]) + "\n";
  }
  if (auto m = escribir_marca(carpeta, marca_colocando, habia); !m) {
    return unexpected(FalloAlColocar{"no se pudo anotar la actualizacion: " + m.error(), true});
  }
  for (std::size_t i = 0; i < destinos.size(); ++i) {
    auto m = mover(reemplazar, carpeta / archivos_del_paquete[i], destinos[i]);
    if (m) continue;
    FalloAlColocar fallo{"no se pudo reemplazar " + destinos[i].filename().string() + ": " + m.error(), true};
    if (auto d = devolver_paquete(carpeta, instalado, reemplazar); !d) {
      fallo.texto += "; no se pudo volver a poner " + d.error();
      fallo.devuelto = false;
    }
    return unexpected(fallo);
  }
  return {};
}

Hecho devolver_paquete(const fs::path& carpeta, const fs::path& instalado, const Reemplazo& reemplazar) {
  auto habia = archivos_que_habia(carpeta);
  if (!habia) return unexpected(std::string("la actualizacion no dejo su registro"));
  if (auto m = escribir_marca(carpeta, marca_devolviendo, ""); !m) return m;
  auto destinos = destinos_del_paquete(instalado);
  // The program's own file first: a start after a cut here runs the old program already.
  std::vector<std::size_t> orden;
  for (std::size_t i = 0; i < destinos.size(); ++i) {
    if (archivos_del_paquete[i] == archivo_del_programa) orden.insert(orden.begin(), i);
    else orden.push_back(i);
  }
  // Every file is tried, so one that cannot be put back does not keep the others new. Each step
  // can be run again: a backup already moved back is gone, a removed file stays removed.
  Hecho resultado;
  for (std::size_t i : orden) {
    Hecho vuelta;
    fs::path respaldo = copia_de_respaldo(carpeta, archivos_del_paquete[i]);
    if ((*habia)[i]) {
      if (existe(respaldo)) vuelta = mover(reemplazar, respaldo, destinos[i]);
    } else if (::unlink(destinos[i].c_str()) != 0 && errno != ENOENT) {
      vuelta = unexpected(plataforma::texto_de_error(errno));
    }
    if (!vuelta && resultado) resultado = unexpected(destinos[i].filename().string() + ": " + vuelta.error());
  }
  return resultado;
}

Resultado<bool> terminar_actualizacion_interrumpida(const fs::path& instalado) {
  const fs::path carpeta = instalado.parent_path();
  // Only where this user could have installed an update (a system installation is the package
  // manager's).
  if (carpeta.empty() || ::access(carpeta.c_str(), W_OK) != 0) return false;
  const std::string prefijo = "." + instalado.filename().string() + ".nueva-";
  std::vector<fs::path> dejadas;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec)) {
    if (!e.path().filename().string().starts_with(prefijo)) continue;
    std::error_code ec_tipo;
    if (e.symlink_status(ec_tipo).type() == fs::file_type::directory) dejadas.push_back(e.path());
  }
  if (ec) return unexpected("no se pudo leer la carpeta del programa: " + ec.message());

  bool programa_devuelto = false;
  Resultado<bool> resultado = false;
  for (const fs::path& dejada : dejadas) {
    auto tomada = plataforma::CarpetaEnCurso::tomar(dejada);
    if (!tomada) {
      if (resultado) resultado = unexpected(dejada.filename().string() + ": " + tomada.error());
      continue;
    }
    if (!*tomada) continue;  // another process is still installing
    // Recorded moves with the program's own file still waiting (it goes last) or an undo under
    // way: the old version goes back. Otherwise every move was made, or none.
    if (archivos_que_habia(dejada) &&
        (existe(dejada / marca_devolviendo) || existe(dejada / archivo_del_programa))) {
      struct stat antes {}, despues {};
      bool habia_programa = ::stat(instalado.c_str(), &antes) == 0;
      if (auto d = devolver_paquete(dejada, instalado, nullptr); !d) {
        // The record stays for the next start to try again.
        (*tomada)->conservar();
        if (resultado) resultado = unexpected("no se pudo volver a la version anterior: " + d.error());
      }
      if (::stat(instalado.c_str(), &despues) == 0 &&
          (!habia_programa || antes.st_ino != despues.st_ino || antes.st_dev != despues.st_dev)) {
        programa_devuelto = true;
      }
    }
  }
  if (!resultado) return resultado;
  return programa_devuelto;
}

Resultado<void, FalloAlColocar> instalar_descargado(const fs::path& descargado, const fs::path& carpeta,
                                                    const Ajustes& ajustes) {
  const fs::path& instalado = ajustes.instalado;
  std::error_code ec;
  auto permisos = fs::status(instalado, ec).permissions();
  if (ec) return unexpected(FalloAlColocar{"no se encuentra el programa instalado: " + instalado.string(), true});
  if (auto d = desempacar_paquete(descargado, carpeta, permisos); !d) {
    return unexpected(FalloAlColocar{"no se pudo preparar el paquete descargado: " + d.error(), true});
  }
  if (auto m = colocar_paquete(carpeta, instalado, ajustes.reemplazar); !m) {
    return unexpected(FalloAlColocar{"no se pudo reemplazar el programa instalado: " + m.error().texto, m.error().devuelto});
  }
  return {};
}

}  // namespace vantel::actualizacion
