#include "actualizacion/paquete.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "plataforma/actualizacion.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

namespace {

struct LiberarLector {
  void operator()(archive* a) const { archive_read_free(a); }
};

std::optional<std::size_t> indice_de(std::string_view nombre) {
  for (std::size_t i = 0; i < archivos_del_paquete.size(); ++i) {
    if (archivos_del_paquete[i] == nombre) return i;
  }
  return std::nullopt;
}

bool es_ejecutable(std::string_view nombre) { return nombre == archivo_del_programa || nombre.ends_with(".so"); }

std::string texto_del_lector(archive* a) {
  const char* t = archive_error_string(a);
  return t != nullptr ? std::string(t) : std::string("archivo ilegible");
}

fs::path copia_de_respaldo(const fs::path& carpeta, std::string_view nombre) {
  return carpeta / (std::string(nombre) + ".anterior");
}

}  // namespace

std::vector<fs::path> destinos_del_paquete(const fs::path& instalado) {
  std::vector<fs::path> d;
  for (std::string_view nombre : archivos_del_paquete) {
    d.push_back(nombre == archivo_del_programa ? instalado : instalado.parent_path() / nombre);
  }
  return d;
}

Hecho desempacar_paquete(const fs::path& paquete, const fs::path& carpeta, fs::perms permisos) {
  std::unique_ptr<archive, LiberarLector> a(archive_read_new());
  if (!a) return unexpected(std::string("sin memoria"));
  // Tar only, plain or gzip: no other format or filter reaches this reader.
  archive_read_support_format_tar(a.get());
  archive_read_support_filter_gzip(a.get());
  if (archive_read_open_filename(a.get(), paquete.c_str(), 65536) != ARCHIVE_OK) {
    return unexpected("el paquete no es un archivo tar: " + texto_del_lector(a.get()));
  }
  std::array<bool, archivos_del_paquete.size()> vistos{};
  for (;;) {
    archive_entry* e = nullptr;
    int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return unexpected("el paquete esta dañado: " + texto_del_lector(a.get()));
    const char* crudo = archive_entry_pathname(e);
    std::string nombre = crudo != nullptr ? crudo : "";
    // Only the known bare names: the package never chooses a path of its own.
    auto i = indice_de(nombre);
    if (!i) return unexpected("el paquete trae un archivo desconocido: " + nombre);
    if (vistos[*i]) return unexpected("el paquete trae dos veces " + nombre);
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) != nullptr ||
        archive_entry_symlink(e) != nullptr || !archive_entry_size_is_set(e) || archive_entry_size(e) < 0) {
      return unexpected("en el paquete, " + nombre + " no es un archivo comun");
    }
    vistos[*i] = true;

    fs::path ruta = carpeta / nombre;
    auto destino = plataforma::ArchivoEnCurso::crear(carpeta, "." + nombre + ".parcial-");
    if (!destino) return unexpected("no se pudo desempacar " + nombre + ": " + destino.error());
    la_int64_t escrito = 0;
    char bloque[65536];
    for (;;) {
      la_ssize_t n = archive_read_data(a.get(), bloque, sizeof bloque);
      if (n < 0) return unexpected("el paquete esta dañado: " + texto_del_lector(a.get()));
      if (n == 0) break;
      if (auto w = destino->escribir(bloque, static_cast<std::size_t>(n)); !w) {
        return unexpected("no se pudo desempacar " + nombre + ": " + w.error());
      }
      escrito += static_cast<la_int64_t>(n);
    }
    if (escrito != static_cast<la_int64_t>(archive_entry_size(e))) {
      return unexpected("el paquete esta cortado en " + nombre);
    }
    fs::perms modo = es_ejecutable(nombre) ? permisos : permisos & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    if (auto t = destino->terminar(); !t) return unexpected("no se pudo desempacar " + nombre + ": " + t.error());
    if (auto p = destino->permisos(modo); !p) return unexpected("no se pudo desempacar " + nombre + ": " + p.error());
    if (auto m = plataforma::reemplazar_archivo(destino->ruta(), ruta); !m) {
      return unexpected("no se pudo desempacar " + nombre + ": " + m.error());
    }
    destino->conservar();
  }
  for (std::size_t i = 0; i < archivos_del_paquete.size(); ++i) {
    if (!vistos[i]) return unexpected("el paquete no trae " + std::string(archivos_del_paquete[i]));
  }
  return {};
}

Hecho colocar_paquete(const fs::path& carpeta, const fs::path& instalado, const Reemplazo& reemplazar) {
  auto destinos = destinos_del_paquete(instalado);
  // The backups are second names of the installed files (same file system as the folder), so
  // putting one back is a single rename that cannot run out of space.
  std::vector<bool> habia(destinos.size(), false);
  for (std::size_t i = 0; i < destinos.size(); ++i) {
    std::error_code ec;
    auto estado = fs::symlink_status(destinos[i], ec);
    if (ec || !fs::exists(estado)) continue;
    fs::path respaldo = copia_de_respaldo(carpeta, archivos_del_paquete[i]);
    if (::link(destinos[i].c_str(), respaldo.c_str()) != 0) {
      return unexpected("no se pudo respaldar " + destinos[i].filename().string() + ": " +
                        plataforma::texto_de_error(errno));
    }
    habia[i] = true;
  }
  for (std::size_t i = 0; i < destinos.size(); ++i) {
    fs::path nuevo = carpeta / archivos_del_paquete[i];
    auto m = reemplazar ? reemplazar(nuevo, destinos[i]) : plataforma::reemplazar_archivo(nuevo, destinos[i]);
    if (m) continue;
    std::string error = "no se pudo reemplazar " + destinos[i].filename().string() + ": " + m.error();
    for (std::size_t j = i; j-- > 0;) {
      Hecho vuelta;
      if (habia[j]) {
        vuelta = plataforma::reemplazar_archivo(copia_de_respaldo(carpeta, archivos_del_paquete[j]), destinos[j]);
      } else if (::unlink(destinos[j].c_str()) != 0 && errno != ENOENT) {
        vuelta = unexpected(plataforma::texto_de_error(errno));
      }
      if (!vuelta) error += "; no se pudo volver a poner " + destinos[j].filename().string() + ": " + vuelta.error();
    }
    return unexpected(error);
  }
  return {};
}

}  // namespace vantel::actualizacion
