// The session gate: decides between the sign-in screens and the program, asks for the session
// again on its rhythm, and sends the operator back to sign-in when the session dies.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { apiGet } from '../cliente/api';
import { escuchar } from '../cliente/comandos';
import { vigilarErrores } from '../cliente/errores';
import { direccionDeDescarga } from '../enlaces';
import { cerrarSesion, type EstadoDeSesion, pedirSesion } from '../sesion/llamadas';
import { olvidarLaSesion } from '../sesion/olvidos';
import {
  intervaloDeReconsulta,
  type Puerta,
  puertaDeSesion,
  puertaDeSesionVencida,
  puertaTrasReconsulta,
  RECONSULTA_AL_VOLVER_MS,
  tituloDeVentana,
} from '../sesion/puerta';
import type { Sesion } from '../sesion/tipos';
import { DialogoDeActualizacion, ProgramadorDeActualizaciones } from './marco/actualizacion/Actualizaciones';
import './areas';
import { PantallasDeEntrada } from './entrada/PantallasDeEntrada';
import { olvidarLaDireccion } from './marco/direcciones';
import { Programa } from './marco/Programa';
import type { ControlDeLaPuerta } from './marco/puerta';

// `primera`: the first ask, already on its way (the page's entry starts it as soon as its script
// runs, before the first paint); without it the gate asks once it is up.
export function Aplicacion({ primera }: { primera?: Promise<EstadoDeSesion> } = {}) {
  const [puerta, setPuerta] = useState<Puerta>({ en: 'preguntando' });
  const adelantada = useRef(primera);
  const actual = useRef(puerta);
  actual.current = puerta;
  const ultimaConsulta = useRef(0);
  const [version, setVersion] = useState({ rechazada: false, url: direccionDeDescarga(null) });
  const versionPedida = useRef(false);

  const reconsultar = useCallback(async (forzada = false) => {
    ultimaConsulta.current = Date.now();
    const desde = actual.current;
    const enCamino = adelantada.current;
    adelantada.current = undefined;
    const r = await (enCamino ?? pedirSesion());
    // Something else moved the gate meanwhile (sign-in, sign-out): this answer is stale.
    if (actual.current !== desde) return;
    const nueva = puertaTrasReconsulta(desde, r, forzada);
    if (nueva) setPuerta(nueva);
  }, []);

  // The first ask.
  useEffect(() => {
    reconsultar();
  }, [reconsultar]);

  // Dead sessions and refused versions, wherever they are noticed.
  useEffect(() => {
    const vencida = () => {
      const nueva = puertaDeSesionVencida(actual.current);
      if (nueva) setPuerta(nueva);
    };
    const dejar = escuchar('sesion-vencida', vencida);
    const dejarErrores = vigilarErrores((e) => {
      if (e.tipo === 'sesion') vencida();
      if (e.tipo === 'actualizar' && !versionPedida.current) {
        versionPedida.current = true;
        setVersion((v) => ({ ...v, rechazada: true }));
        apiGet<{ url?: unknown }>('/api/escritorio/version')
          .then((r) => setVersion({ rechazada: true, url: direccionDeDescarga(r?.url) }))
          .catch(() => {});
      }
    });
    return () => {
      dejar();
      dejarErrores();
    };
  }, []);

  // The rhythm of the re-asks, and a re-ask when the window comes back after a while.
  const intervalo = intervaloDeReconsulta(puerta);
  useEffect(() => {
    if (intervalo === null) return;
    const reloj = setInterval(() => reconsultar(), intervalo);
    const alVolver = () => {
      if (actual.current.en === 'programa' && actual.current.sesion && Date.now() - ultimaConsulta.current > RECONSULTA_AL_VOLVER_MS) reconsultar();
    };
    window.addEventListener('focus', alVolver);
    return () => {
      clearInterval(reloj);
      window.removeEventListener('focus', alVolver);
    };
  }, [intervalo, reconsultar]);

  useEffect(() => {
    document.title = tituloDeVentana(puerta);
  }, [puerta]);

  const irA = useCallback((p: Puerta) => setPuerta(p), []);
  const alSesion = useCallback((s: Sesion) => setPuerta(puertaDeSesion(s)), []);
  const salir = useCallback(() => {
    const p = actual.current;
    const correo = p.en === 'programa' || p.en === 'segundo-factor-obligatorio' || p.en === 'verificar' ? p.sesion?.usuario.correo : undefined;
    olvidarLaSesion();
    olvidarLaDireccion();
    void cerrarSesion();
    setPuerta({ en: 'entrar', ...(correo ? { correo } : {}) });
  }, []);

  const control: ControlDeLaPuerta = {
    puerta,
    irA,
    alSesion,
    preguntar: () => reconsultar(true),
    salir,
    versionRechazada: version.rechazada,
    urlDescarga: version.url,
  };

  // The program update offer lives above the gate: a mandatory one shows over sign-in too.
  return (
    <>
      {puerta.en === 'programa' ? <Programa control={control} sesion={puerta.sesion} /> : <PantallasDeEntrada control={control} />}
      <ProgramadorDeActualizaciones enElPrograma={puerta.en === 'programa'} />
      <DialogoDeActualizacion urlDescarga={version.url} />
    </>
  );
}
