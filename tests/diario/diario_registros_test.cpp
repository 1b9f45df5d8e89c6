// Journal records and the pending file: the record's shape, the rotation at 512 KiB, many
// writers at once, and the page's `diario_registrar`.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"
#include "base/comandos.h"
#include "diario/diario.h"
#include "diario/diario_apoyo.h"
#include "diario/nucleo.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using diario::Diario;

constexpr const char* credencial = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// A journal with no envelope data and, unless a case passes one, no upload function: enough for
// cases about records and files. As d is the last member, it is destroyed before the temporary
// folder.
struct Journal {
  prueba::CarpetaTemporal base;
  // Two levels below the temporary folder, so the first record has to create the parent as well.
  fs::path carpeta = fs::path(base.ruta()) / "work.dolvar.vantel" / "logs";
  std::shared_ptr<prueba::RelojDePrueba> reloj = std::make_shared<prueba::RelojDePrueba>();
  std::unique_ptr<Diario> d;

  explicit Journal(diario::Subir subir = nullptr) {
    diario::ConfiguracionDiario c;
    // White space around the credential must not stop the journal from working; a credential made
    // only of white space counts as none.
    c.credencial = std::string("  ") + prueba::secreto("credencial-diario", credencial) + "\n";
    c.carpeta = carpeta;
    c.reloj = reloj;
    c.subir = std::move(subir);
    d = std::make_unique<Diario>(std::move(c));
  }
  fs::path pendiente() const { return carpeta / diario::nombre_pendiente; }
};

TEST(DiarioRegistros, CadaRegistroEsUnaLineaCompactaConSusMiembrosEnOrden) {
  Journal j;
  EXPECT_FALSE(fs::exists(j.carpeta));
  j.d->registrar(Nivel::info, "app.arranque", nullptr);
  // The second and third records share this later time, which shows that t is read for each record
  // while seq alone tells them apart.
  j.reloj->avanzar(std::chrono::milliseconds(1500));
  j.d->registrar(Nivel::warn, "sesion.vencida", Json::object());
  // The line feed and the quotes inside the value must come out escaped. A raw line feed would
  // split the record over two lines and break the one-line-per-record rule.
  j.d->registrar(Nivel::error, "alta.fallo", Json{{"serial", "R58M\n\"x\""}, {"paso", 3}});

  // The folder is made on the first record; each record is one compact line ended by a line feed.
  std::string texto = prueba::leer_archivo(j.pendiente());
  std::string t0 = std::to_string(prueba::RelojDePrueba::origen_unix);
  std::string t1 = std::to_string(prueba::RelojDePrueba::origen_unix + 1500);
  EXPECT_EQ(texto,
            "{\"seq\":0,\"t\":" + t0 + ",\"nivel\":\"info\",\"evento\":\"app.arranque\",\"datos\":null}\n"
            "{\"seq\":1,\"t\":" + t1 + ",\"nivel\":\"warn\",\"evento\":\"sesion.vencida\",\"datos\":{}}\n"
            "{\"seq\":2,\"t\":" + t1 + ",\"nivel\":\"error\",\"evento\":\"alta.fallo\",\"datos\":{\"serial\":\"R58M\\n\\\"x\\\"\",\"paso\":3}}\n");
}

TEST(DiarioRegistros, SinCredencialNoEscribeNada) {
  prueba::CarpetaTemporal base;
  diario::ConfiguracionDiario c;
  c.credencial = " \t\n";
  c.carpeta = fs::path(base.ruta()) / "logs";
  Diario d(std::move(c));
  EXPECT_FALSE(d.activo());
  d.registrar(Nivel::error, "panico", nullptr);
  d.contar_llamada_api({"POST", "/api/x", false, 0, 10, "sin red"});
  EXPECT_EQ(d.intentar_envio(), diario::ResultadoDeIntento::nada);
  EXPECT_FALSE(fs::exists(c.carpeta));
}

// The limit is 512 × 1024 = 524,288 bytes, and the file is measured without the record being
// added: at exactly that size it stays whole, although the new record takes it over the limit.
TEST(DiarioRegistros, LaRotacionDejaLaMitadMasNuevaSoloPorEncimaDe512KiB) {
  struct Caso {
    std::size_t lineas;
    std::size_t largo;  // bytes per line, line feed included
    std::size_t quedan; // old lines kept
  } casos[] = {
      {6000, 100, 3000},  // 600,000 bytes: cut to the newer half
      {4096, 128, 4096},  // exactly 524,288 bytes: not cut
      {4097, 128, 2049},  // one line more, odd count: ⌈n/2⌉ stay
  };
  for (const auto& caso : casos) {
    Journal j;
    fs::create_directories(j.carpeta);
    {
      std::ofstream f(j.pendiente(), std::ios::binary);
      for (std::size_t i = 0; i < caso.lineas; ++i) {
        std::string n = std::to_string(i);
        f << "{\"n\":" << n << ",\"r\":\"" << std::string(caso.largo - 14 - n.size(), 'x') << "\"}\n";
      }
    }
    ASSERT_EQ(fs::file_size(j.pendiente()), caso.lineas * caso.largo);
    j.d->registrar(Nivel::info, "despues", nullptr);

    auto r = prueba::registros_de(j.pendiente());
    ASSERT_EQ(r.size(), caso.quedan + 1) << caso.lineas;
    // The oldest lines are the ones dropped. With 4097 lines and 2049 kept, the first one left is
    // number 2048.
    EXPECT_EQ(r.front()["n"], caso.lineas - caso.quedan) << caso.lineas;
    EXPECT_EQ(r[r.size() - 2]["n"], caso.lineas - 1);
    EXPECT_EQ(r.back()["evento"], "despues");
    // No temporary file may stay beside the pending one after a rotation.
    EXPECT_FALSE(fs::exists(j.pendiente().string() + ".tmp"));
  }
}

TEST(DiarioRegistros, SiElArchivoPendienteDesapareceElSiguienteRegistroLoVuelveACrear) {
  // The pending file stays open between records; whatever happens to the path, records land in
  // the file that is there.
  Journal j;
  auto eventos = [&](const fs::path& p) { return prueba::eventos_de(prueba::registros_de(p)); };
  using V = std::vector<std::string>;
  j.d->registrar(Nivel::info, "uno", nullptr);
  // An open file follows a rename, so a journal that wrote on without looking at the path would
  // put "dos" into apartado.ndjson.
  fs::rename(j.pendiente(), j.carpeta / "apartado.ndjson");
  j.d->registrar(Nivel::info, "dos", nullptr);
  EXPECT_EQ(eventos(j.carpeta / "apartado.ndjson"), V{"uno"});
  EXPECT_EQ(eventos(j.pendiente()), V{"dos"});
  fs::remove(j.pendiente());
  j.d->registrar(Nivel::info, "tres", nullptr);
  EXPECT_EQ(eventos(j.pendiente()), V{"tres"});
  fs::remove_all(j.carpeta);
  j.d->registrar(Nivel::info, "cuatro", nullptr);
  EXPECT_EQ(eventos(j.pendiente()), V{"cuatro"});
  // Replaced by another file (a second program, a hand edit saved by an editor).
  fs::path otro = j.carpeta / "otro";
  { std::ofstream(otro) << "{\"evento\":\"ajeno\"}\n"; }
  // The path exists again but names a different file, so checking that it exists is not enough to
  // notice the change. The record must also be added after the foreign line, not replace it.
  fs::rename(otro, j.pendiente());
  j.d->registrar(Nivel::info, "cinco", nullptr);
  EXPECT_EQ(eventos(j.pendiente()), (V{"ajeno", "cinco"}));
}

TEST(DiarioRegistros, DieciseisHilosNoPierdenNiMezclanRegistrosMientrasSeEnvia) {
  // Sixteen thousand records do not fit under the rotation limit, so an uploader drains the
  // files while the writers write (the writers only wait when the pending file nears the limit,
  // as a sender keeping up would make sure). Every record must come out once, whole.
  std::mutex mutex_subidos;
  std::vector<Json> subidos;
  // The lambda uses subidos and its mutex by reference, so both are declared before the journal
  // and outlive it.
  Journal j([&](const std::string&, const std::string& cuerpo, const std::string&) {
    auto sobre = leer_json(cuerpo);
    std::lock_guard cerrojo(mutex_subidos);
    for (const Json& l : sobre->at("lineas")) subidos.push_back(l);
    return diario::RespuestaDeSubida{200, {}};
  });
  constexpr int hilos = 16, por_hilo = 1000;
  std::atomic<int> terminados{0};
  std::thread subidor([&] {
    // While writers are active, nada only means that nothing is waiting at this moment, so the
    // loop goes on. Once they have all finished, the second loop drains what is left and stops at
    // the first attempt that sends nothing.
    while (terminados.load() < hilos) {
      if (j.d->intentar_envio() == diario::ResultadoDeIntento::nada) std::this_thread::yield();
    }
    while (j.d->intentar_envio() == diario::ResultadoDeIntento::enviado) {
    }
  });
  std::vector<std::thread> escritores;
  for (int h = 0; h < hilos; ++h) {
    escritores.emplace_back([&, h] {
      for (int k = 0; k < por_hilo; ++k) {
        // The file may be missing because the uploader has just taken it. file_size then returns
        // the largest possible value and sets ec, and it is the !ec test that ends the wait. The
        // gap between 400,000 and 524,288 bytes leaves room for the records that other writers add
        // after their own check.
        std::error_code ec;
        while (fs::file_size(j.pendiente(), ec) > 400000 && !ec) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The filler runs from 0 to 6 characters, so line lengths vary and lines do not all break
        // at the same offsets.
        j.d->registrar(Nivel::info, "prueba.hilo", Json{{"h", h}, {"k", k}, {"relleno", std::string(k % 7, 'z')}});
      }
      // Counted after the writer's last record, so the final drain starts with every record
      // already written.
      ++terminados;
    });
  }
  for (auto& e : escritores) e.join();
  subidor.join();

  // Both joins are done and no other thread uses the vector now, so it is read without the mutex.
  std::vector<Json> todos = subidos;
  for (const auto& nombre : {diario::nombre_pendiente, diario::nombre_enviando}) {
    if (fs::exists(j.carpeta / nombre)) {
      auto resto = prueba::registros_de(j.carpeta / nombre);  // throws on a cut or mixed line
      todos.insert(todos.end(), resto.begin(), resto.end());
    }
  }
  ASSERT_EQ(todos.size(), static_cast<std::size_t>(hilos * por_hilo));
  std::set<std::uint64_t> seqs;
  std::set<std::pair<int, int>> pares;
  for (const Json& r : todos) {
    seqs.insert(r["seq"].get<std::uint64_t>());
    pares.insert({r["datos"]["h"].get<int>(), r["datos"]["k"].get<int>()});
  }
  // The total alone would miss one lost record offset by one duplicate. With 16,000 distinct
  // numbers and a highest of 15,999, the sequence is exactly 0 to 15,999 without gaps.
  EXPECT_EQ(seqs.size(), todos.size());
  EXPECT_EQ(*seqs.rbegin(), static_cast<std::uint64_t>(hilos * por_hilo - 1));
  EXPECT_EQ(pares.size(), todos.size());
}

TEST(DiarioRegistros, ElComandoDeLaPaginaEligeElNivelPorSuNombreExacto) {
  Journal j;
  // Ownership moves to a shared pointer, which is what the process-wide slot takes. j.d is null
  // from here on, but j.pendiente() still works because it only needs the folder.
  std::shared_ptr<Diario> d(j.d.release());
  usar_diario_del_proceso(d);
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador despachador(app);
  registrar_comandos_diario(despachador);
  // "warn" and "aviso" give warn and "error" gives error. Any other text in the table, including
  // "WARN", "Error" and the empty string, falls back to info and is not refused. A missing datos
  // is recorded as null, the same as an explicit null.
  struct Caso {
    Json argumentos;
    const char* nivel;
    Json datos;
  } casos[] = {
      {{{"nivel", "warn"}, {"evento", "a"}}, "warn", nullptr},
      {{{"nivel", "aviso"}, {"evento", "b"}, {"datos", {{"motivo", "x"}}}}, "warn", {{"motivo", "x"}}},
      {{{"nivel", "error"}, {"evento", "c"}, {"datos", Json::array({1, 2})}}, "error", Json::array({1, 2})},
      {{{"nivel", "WARN"}, {"evento", "d"}}, "info", nullptr},
      {{{"nivel", "Error"}, {"evento", "e"}, {"datos", nullptr}}, "info", nullptr},
      {{{"nivel", ""}, {"evento", "f"}, {"datos", "texto"}}, "info", "texto"},
  };
  for (const auto& caso : casos) {
    // The answer comes through a callback, so the loop waits for it before the next call, which
    // keeps the records in table order. A promise can be set only once, hence a new one for each
    // case.
    std::promise<Respuesta> p;
    ASSERT_TRUE(despachador.despachar("diario_registrar", caso.argumentos, [&](Respuesta r) { p.set_value(r); }));
    auto r = p.get_future().get();
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->is_null());
  }
  // Arguments are checked before anything is recorded.
  std::promise<Respuesta> p;
  // evento is missing here, so the answer must be an error.
  despachador.despachar("diario_registrar", Json{{"nivel", "info"}}, [&](Respuesta r) { p.set_value(r); });
  EXPECT_FALSE(p.get_future().get());
  // The slot is shared by the whole process; clearing it keeps later cases from recording into
  // this folder.
  usar_diario_del_proceso(nullptr);

  auto r = prueba::registros_de(j.pendiente());
  // One record per table entry and no more, so the refused call left nothing behind.
  ASSERT_EQ(r.size(), std::size(casos));
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i]["evento"], casos[i].argumentos["evento"]);
    EXPECT_EQ(r[i]["nivel"], casos[i].nivel) << r[i];
    EXPECT_EQ(r[i]["datos"], casos[i].datos) << r[i];
  }
}

}  // namespace
}  // namespace vantel
