// The legal profile of "Privacidad y datos": the privacy notice (the country's or the business's
// own), shorter deadlines for the rights, extra consents, and the filings with the authority.
// The business can make it more protective, never less.
import { useState } from 'preact/hooks';

import { apiGet, apiPut } from '../../cliente/api';
import { mensajeParaFormulario } from '../../cliente/errores';
import { campos, numero, objetos, texto, textoO, textos } from '../../cliente/leer';
import { usarAccion, usarCarga } from '../../concurrencia';
import { fechaCorta } from '../../formato/fechas';
import { perfilDePais } from '../../formato/paises';
import { Aviso, Boton, Campo, Cargando, Casilla, CampoDeFecha, CampoDeTexto, EstadoError, soloDigitos } from '../comun';
import { usarPrograma } from '../marco/contexto';
import { FINALIDADES, TEXTOS_MODELO, type Finalidad } from '../../modelo/personas';
import { BarraDeGuardar } from './BarraDeGuardar';
import { ETIQUETAS_DE_DERECHO, TEXTOS_DEL_PERFIL as T } from './textosPrivacidad';

const DERECHOS = ['ACCESO', 'RECTIFICACION', 'OPOSICION', 'SUPRESION', 'REVOCACION'] as const;

interface PerfilDeFabrica {
  avisoPrivacidad: string;
  avisoVersion: string;
  plazos: Record<string, number>;
  requeridos: Finalidad[];
  avisos: { nombre: string; cuando: string; enviadoAt: string | null }[];
}

interface Perfil {
  fabrica: PerfilDeFabrica;
  efectivo: PerfilDeFabrica;
  propio: Record<string, unknown>;
}

function leerUno(v: unknown): PerfilDeFabrica {
  const o = campos(v);
  const plazos: Record<string, number> = {};
  const p = campos(o.plazosDerechos);
  for (const d of DERECHOS) plazos[d] = numero(p[d]) ?? 10;
  const requeridos = textos(o.consentimientosReq);
  return {
    avisoPrivacidad: textoO(o.avisoPrivacidad),
    avisoVersion: textoO(o.avisoVersion),
    plazos,
    requeridos: FINALIDADES.filter((f) => requeridos.includes(f)),
    avisos: objetos(o.avisosAutoridad).map((a) => ({ nombre: textoO(a.nombre), cuando: textoO(a.cuando), enviadoAt: texto(a.enviadoAt)?.slice(0, 10) ?? null })),
  };
}

function leerPerfil(v: unknown): Perfil {
  const o = campos(v);
  return { fabrica: leerUno(o.fabrica), efectivo: leerUno(o.efectivo ?? o.fabrica), propio: campos(o.propio) };
}

interface Formulario {
  propio: string | null;
  plazos: Record<string, string>;
  consentimientos: Finalidad[];
  enviados: Record<string, string>;
}

function formularioDe(p: Perfil): Formulario {
  return {
    propio: texto(p.propio.avisoPrivacidad),
    plazos: Object.fromEntries(DERECHOS.map((d) => [d, String(p.efectivo.plazos[d])])),
    consentimientos: p.efectivo.requeridos,
    enviados: Object.fromEntries(p.efectivo.avisos.map((a) => [a.nombre, a.enviadoAt ?? ''])),
  };
}

export function PerfilLegal() {
  const p = usarPrograma();
  const negocio = p.sesion!.negocio;
  const pais = perfilDePais(negocio.pais).nombre;
  const editable = p.puede('negocio.editar');
  const carga = usarCarga(async () => leerPerfil(await apiGet('/api/negocio/legal')), []);
  const [f, setF] = useState<Formulario | null>(null);
  const [resultado, setResultado] = useState<string | null>(null);
  const guardar = usarAccion((cuerpo: unknown) => apiPut('/api/negocio/legal', cuerpo));
  if (carga.error) return <EstadoError error={carga.error} alReintentar={carga.recargar} />;
  if (!carga.datos) return <Cargando texto={T.buscando} />;
  const perfil = carga.datos;
  const referencia = formularioDe(perfil);
  const actual = f ?? referencia;
  const poner = (cambio: Partial<Formulario>) => {
    setF({ ...actual, ...cambio });
    setResultado(null);
    guardar.limpiarError();
  };

  const errorAviso = actual.propio === null ? null : actual.propio.trim().length < 40 ? T.avisoCorto : actual.propio.length > 4000 ? T.avisoLargo : null;
  const erroresPlazo = Object.fromEntries(
    DERECHOS.map((d) => {
      const v = actual.plazos[d];
      const n = Number(v);
      const max = perfil.fabrica.plazos[d];
      return [d, v === '' || n < 1 ? T.escribiDiasHabiles : n > max ? T.hasta(max) : null];
    }),
  );
  const hayError = !!errorAviso || Object.values(erroresPlazo).some(Boolean);
  const cambiado = JSON.stringify(actual) !== JSON.stringify(referencia);

  const alGuardar = async () => {
    const cuerpo = {
      avisoPrivacidad: actual.propio === null ? null : actual.propio.trim(),
      plazosDerechos: Object.fromEntries(DERECHOS.filter((d) => Number(actual.plazos[d]) < perfil.fabrica.plazos[d]).map((d) => [d, Number(actual.plazos[d])])),
      consentimientosReq: FINALIDADES.filter((x) => perfil.fabrica.requeridos.includes(x) || actual.consentimientos.includes(x)),
      avisosAutoridad: perfil.fabrica.avisos.map((a) => ({ nombre: a.nombre, enviadoAt: actual.enviados[a.nombre] || null })),
    };
    const r = await guardar.ejecutar(cuerpo);
    if (!r.ok) return;
    const avisoCambio = (actual.propio ?? null) !== (referencia.propio ?? null);
    carga.poner(r.valor && typeof r.valor === 'object' && 'fabrica' in (r.valor as object) ? leerPerfil(r.valor) : perfil);
    setF(null);
    setResultado(avisoCambio ? T.guardadoAviso : T.guardado);
  };

  const texto = actual.propio ?? perfil.fabrica.avisoPrivacidad;
  return (
    <div class="bloque-ajustes" data-bloque="perfil">
      <h2 class="bloque-ajustes__titulo">{T.titulo(pais)}</h2>
      <p class="bloque-ajustes__texto">{T.texto(pais)}</p>
      {!editable && <Aviso tono="informativa">{T.soloLectura}</Aviso>}

      <h3 class="bloque-ajustes__subtitulo">{T.avisoTitulo}</h3>
      <p class="bloque-ajustes__nota">{T.avisoTexto}</p>
      <Campo
        etiqueta={T.avisoTitulo}
        ayuda={(actual.propio !== null ? T.deLaEmpresa : T.deFabrica(pais) + (perfil.fabrica.avisoVersion ? T.version(perfil.fabrica.avisoVersion) : '')) + (actual.propio !== null ? ` ${T.contador(actual.propio.length)}` : '')}
        error={errorAviso}
      >
        {({ id, describedBy, invalido }) => (
          <textarea
            id={id}
            class="entrada entrada--area"
            rows={5}
            value={texto}
            readOnly={!editable || actual.propio === null}
            aria-describedby={describedBy}
            aria-invalid={invalido || undefined}
            onInput={(e) => poner({ propio: e.currentTarget.value })}
          />
        )}
      </Campo>
      {editable && (
        <div>
          {actual.propio === null ? (
            <Boton clase="texto" onClick={() => poner({ propio: perfil.fabrica.avisoPrivacidad })}>
              {T.escribirPropio}
            </Boton>
          ) : (
            <Boton clase="texto" onClick={() => poner({ propio: null })}>
              {T.volverAFabrica}
            </Boton>
          )}
        </div>
      )}

      <h3 class="bloque-ajustes__subtitulo">{T.plazosTitulo}</h3>
      <p class="bloque-ajustes__nota">{T.plazosTexto(pais)}</p>
      <div class="plazos-derechos">
        {DERECHOS.map((d) => (
          <CampoDeTexto
            key={d}
            etiqueta={ETIQUETAS_DE_DERECHO[d]}
            ayuda={T.de(perfil.fabrica.plazos[d])}
            inputMode="numeric"
            valor={actual.plazos[d]}
            readOnly={!editable}
            filtro={soloDigitos(3)}
            error={erroresPlazo[d]}
            alCambiar={(v) => poner({ plazos: { ...actual.plazos, [d]: v } })}
          />
        ))}
      </div>

      <h3 class="bloque-ajustes__subtitulo">{T.consentimientosTitulo}</h3>
      <p class="bloque-ajustes__nota">{T.consentimientosTexto}</p>
      {FINALIDADES.map((x) => {
        const exigido = perfil.fabrica.requeridos.includes(x);
        return (
          <Casilla
            key={x}
            marcada={exigido || actual.consentimientos.includes(x)}
            disabled={exigido || !editable}
            alCambiar={(m) => poner({ consentimientos: m ? [...actual.consentimientos, x] : actual.consentimientos.filter((y) => y !== x) })}
          >
            {TEXTOS_MODELO.finalidades[x]}
            {exigido && <span class="marca-chica marca-chica--gris">{x === 'ADMINISTRACION' ? T.siempre : T.loExige(pais)}</span>}
          </Casilla>
        );
      })}

      {perfil.fabrica.avisos.length > 0 && (
        <>
          <h3 class="bloque-ajustes__subtitulo">{T.avisosTitulo}</h3>
          <p class="bloque-ajustes__nota">{T.avisosTexto}</p>
          {perfil.fabrica.avisos.map((a) => (
            <div key={a.nombre} class="aviso-autoridad">
              <strong>{a.nombre}</strong>
              {a.cuando && <p class="bloque-ajustes__nota">{T.cuando(a.cuando)}</p>}
              {editable ? (
                <CampoDeFecha etiqueta={T.loEnviamos} valor={actual.enviados[a.nombre] ?? ''} alCambiar={(v) => poner({ enviados: { ...actual.enviados, [a.nombre]: v } })} />
              ) : (
                <p class="bloque-ajustes__nota">{actual.enviados[a.nombre] ? T.enviadoEl(fechaCorta(actual.enviados[a.nombre])) : T.noAnotado}</p>
              )}
            </div>
          ))}
        </>
      )}
      {editable && (
        <BarraDeGuardar
          cambiado={cambiado}
          bloqueo={hayError ? T.revisa : null}
          resultado={resultado}
          error={guardar.error ? mensajeParaFormulario(guardar.error, T.fallo) : null}
          ocupado={guardar.ocupado}
          alGuardar={() => void alGuardar()}
          alDescartar={() => {
            setF(null);
            setResultado(null);
          }}
        />
      )}
    </div>
  );
}
