// What the Google account connection says: the failure texts of `conectar_cuenta_google`, each
// exactly as the page shows it (a `{}` is filled in by `con`), and the two pages the browser gets.
#pragma once
#include <string>
#include <string_view>

namespace vantel::google {

namespace textos {
inline constexpr std::string_view sin_credenciales =
    "Esta version del programa se compilo sin las credenciales de Google, asi que el boton de conectar cuenta no "
    "puede funcionar. Avisale a Dolvar: se arregla del lado de ellos, no aca.";
inline constexpr std::string_view canal_no_abre = "no se pudo abrir el canal de vuelta con el navegador: {}";
inline constexpr std::string_view sin_tiempo = "Se agoto el tiempo esperando que entres con tu cuenta de Google.";
inline constexpr std::string_view canal_no_prepara = "no se pudo preparar el canal de vuelta con el navegador";
inline constexpr std::string_view navegador_no_volvio = "el navegador no volvio: {}";
inline constexpr std::string_view sin_resultado = "El navegador no devolvio el resultado del inicio de sesion.";
inline constexpr std::string_view lectura_fallida = "no se pudo leer la respuesta del navegador: {}";
inline constexpr std::string_view no_coincide =
    "La respuesta del navegador no coincide con el pedido que hizo este programa. No se conecto ninguna cuenta.";
inline constexpr std::string_view cancelado = "Se cancelo el inicio de sesion en el navegador.";
inline constexpr std::string_view rechazado = "Google rechazo el inicio de sesion: {}";
inline constexpr std::string_view sin_conexion = "No se pudo hablar con Google. Revisa la conexion a internet.";
inline constexpr std::string_view no_se_entiende = "Google contesto algo que no se entiende: {}";
inline constexpr std::string_view rechazado_con_detalle = "Google rechazo el inicio de sesion: {} ({})";
inline constexpr std::string_view sin_detalle = "sin detalle";
inline constexpr std::string_view codigo_inesperado = "Google contesto con el codigo {}.";
inline constexpr std::string_view sin_identidad =
    "Google acepto el inicio de sesion pero no devolvio la identidad de la cuenta. Suele significar que falto el "
    "permiso openid.";
inline constexpr std::string_view sin_identificador = "No se pudo leer el identificador de la cuenta.";
// The system's random generator failed (never seen in practice; the text says what happened).
inline constexpr std::string_view sin_azar = "no se pudo preparar el inicio de sesion con Google: {}";

// The pages written to the browser: title and line below it.
inline constexpr std::string_view conectada_titulo = "Cuenta conectada";
inline constexpr std::string_view conectada_texto = "Ya podes cerrar esta pestaña y volver a Vantel.";
inline constexpr std::string_view no_conectada_titulo = "No se conecto la cuenta";
inline constexpr std::string_view no_conectada_texto = "Volve a Vantel e intenta de nuevo.";
}  // namespace textos

// `plantilla` with its `{}` placeholders filled in order.
std::string con(std::string_view plantilla, std::string_view a, std::string_view b = {});

}  // namespace vantel::google
