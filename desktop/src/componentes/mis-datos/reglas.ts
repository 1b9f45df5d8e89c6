// The employee's own data as the backend sends it, read into plain records, and the sentences
// the screen and its printable copy build from them.
import { campos, diaDeCalendario, fecha, numero, objeto, objetos, textoO } from '../../cliente/leer';
import { fechaCorta, fechaYHora } from '../../formato/fechas';
import { DIAS, duracion } from '../../formato/duraciones';
import { nombreDeCategoria } from '../../modelo/categorias';
import { AHORA, FINALIDADES, RESULTADOS_UBICACION, TEXTOS, TIPOS_DE_DERECHO } from './textos';
import { marcaYModelo } from '../../formato/telefono';

export interface Ventana {
  dia: number;
  desde: string;
  hasta: string;
}
export interface Ausencia {
  desde: string;
  hasta: string;
  tipo: string;
}
export interface Consentimiento {
  finalidad: string;
  otorgado: boolean;
  version: string;
  registradoAt: string;
  revocable: boolean;
  origen: 'CONSTANCIA' | 'STAFF' | 'EMPLEADO';
}
export interface Solicitud {
  id: string;
  tipo: string;
  estado: 'PENDIENTE' | 'RESPONDIDA';
  creadaAt: string;
  venceAt: string;
  respuesta: string;
}
export interface MisDatos {
  empresa: { nombre: string };
  empleado: { nombre: string; grupo: string } | null;
  equipo: { modelo: string; fabricante: string; desde: string } | null;
  seRegistra: { usoApps: boolean; ubicacion: boolean; ahora: string };
  horario: { zonaHoraria: string; semana: Ventana[]; proximasAusencias: Ausencia[] } | null;
  usoSemana: { dia: string; categoria: string; paquete: string; nombre: string; segundos: number }[];
  pedidosUbicacion: { cuando: string; porQuien: string; motivo: string; resultado: string }[];
  politicas: { bloquear: { paquete: string; nombre: string }[]; bloquearEn: 'SIEMPRE' | 'JORNADA'; soloPreinstaladas: boolean };
  consultas: { cuando: string; quien: string; que: string; motivo: string }[];
  consentimientos: Consentimiento[];
  derechos: { plazosDias: Record<string, number>; solicitudes: Solicitud[] };
  aviso: { version: string; texto: string; confirmadoAt: string | null };
}

const HORA = /^([01]\d|2[0-3]):[0-5]\d$/;
const REVOCABLES = new Set(['USO_APPS', 'UBICACION', 'ALOJAMIENTO_FUERA']);

export function leerVentanas(v: unknown): Ventana[] {
  return objetos(v)
    .map((x) => ({ dia: numero(x.dia) ?? 0, desde: textoO(x.desde), hasta: textoO(x.hasta) }))
    .filter((x) => Number.isInteger(x.dia) && x.dia >= 1 && x.dia <= 7 && HORA.test(x.desde) && HORA.test(x.hasta));
}

export function leerMisDatos(crudo: unknown): MisDatos {
  const r = campos(crudo);
  const empleado = objeto(r.empleado);
  const equipo = objeto(r.equipo);
  const horario = objeto(r.horario);
  const se = campos(r.seRegistra);
  const pol = campos(r.politicas);
  const der = campos(r.derechos);
  const plazos: Record<string, number> = {};
  for (const [k, v] of Object.entries(campos(der.plazosDias))) {
    const n = numero(v);
    if (n !== null) plazos[k] = n;
  }
  const aviso = campos(r.aviso);
  return {
    empresa: { nombre: textoO(campos(r.empresa).nombre, 'Tu empresa') },
    empleado: empleado ? { nombre: textoO(empleado.nombre), grupo: textoO(empleado.grupo) } : null,
    equipo: equipo ? { modelo: textoO(equipo.modelo), fabricante: textoO(equipo.fabricante), desde: textoO(equipo.desde) } : null,
    seRegistra: { usoApps: se.usoApps === true, ubicacion: se.ubicacion === true, ahora: textoO(se.ahora) },
    horario: horario
      ? {
          zonaHoraria: textoO(horario.zonaHoraria),
          semana: leerVentanas(horario.semana),
          proximasAusencias: objetos(horario.proximasAusencias)
            .map((a) => ({ desde: textoO(a.desde), hasta: textoO(a.hasta, textoO(a.desde)), tipo: textoO(a.tipo) }))
            .filter((a) => diaDeCalendario(a.desde) !== null && diaDeCalendario(a.hasta) !== null),
        }
      : null,
    usoSemana: objetos(r.usoSemana).map((u) => ({
      dia: textoO(u.dia),
      categoria: textoO(u.categoria, 'sin_categoria'),
      paquete: textoO(u.paquete),
      nombre: textoO(u.nombre),
      segundos: Math.max(0, numero(u.segundos) ?? 0),
    })),
    pedidosUbicacion: objetos(r.pedidosUbicacion).map((p) => ({
      cuando: textoO(p.cuando),
      porQuien: textoO(p.porQuien),
      motivo: textoO(p.motivo),
      resultado: textoO(p.resultado) in RESULTADOS_UBICACION ? textoO(p.resultado) : 'FALLO',
    })),
    politicas: {
      bloquear: objetos(pol.bloquear).map((a) => ({ paquete: textoO(a.paquete), nombre: textoO(a.nombre, textoO(a.paquete)) })),
      bloquearEn: pol.bloquearEn === 'JORNADA' ? 'JORNADA' : 'SIEMPRE',
      soloPreinstaladas: pol.soloPreinstaladas === true,
    },
    consultas: objetos(r.consultas).map((c) => ({ cuando: textoO(c.cuando), quien: textoO(c.quien), que: textoO(c.que), motivo: textoO(c.motivo) })),
    consentimientos: objetos(r.consentimientos).map((c) => {
      const finalidad = textoO(c.finalidad);
      const origen = c.origen === 'CONSTANCIA' || c.origen === 'EMPLEADO' ? c.origen : 'STAFF';
      return {
        finalidad,
        otorgado: c.otorgado === true,
        version: textoO(c.version),
        registradoAt: textoO(c.registradoAt),
        // Only the three purposes the person may withdraw, whatever the reply says.
        revocable: c.revocable === true && REVOCABLES.has(finalidad),
        origen,
      };
    }),
    derechos: {
      plazosDias: plazos,
      solicitudes: objetos(der.solicitudes).map((s) => ({
        id: textoO(s.id),
        tipo: textoO(s.tipo),
        estado: s.estado === 'RESPONDIDA' ? 'RESPONDIDA' : 'PENDIENTE',
        creadaAt: textoO(s.creadaAt),
        venceAt: textoO(s.venceAt),
        respuesta: textoO(s.respuesta),
      })),
    },
    aviso: { version: textoO(aviso.version), texto: textoO(aviso.texto), confirmadoAt: fecha(aviso.confirmadoAt) },
  };
}

export function fraseDeAhora(ahora: string): string {
  return AHORA[ahora] ?? AHORA.sin_horario;
}

// "Samsung Galaxy A15"; the maker is left out when the model already starts with it.
export function nombreDelTelefono(equipo: { modelo: string; fabricante: string } | null): string {
  if (!equipo) return TEXTOS.telefonoGenerico;
  const modelo = equipo.modelo.trim();
  const fabricante = equipo.fabricante.trim();
  if (!modelo && !fabricante) return TEXTOS.telefonoGenerico;
  const marca = fabricante ? fabricante[0].toUpperCase() + fabricante.slice(1) : '';
  return marcaYModelo(marca, modelo);
}

function ventanaEnTexto(v: { desde: string; hasta: string }): string {
  // A window whose end is not after its start goes on into the next day.
  return `de ${v.desde} a ${v.hasta}${v.hasta <= v.desde ? ' del día siguiente' : ''}`;
}

// One sentence per run of consecutive days with the same windows:
// "De lunes a viernes, de 08:00 a 17:00.", "El sábado, de 08:00 a 12:00.".
export function frasesDeHorario(semana: readonly Ventana[]): string[] {
  const porDia: string[] = [];
  for (let d = 1; d <= 7; d++) {
    const ventanas = semana.filter((v) => v.dia === d).sort((a, b) => (a.desde < b.desde ? -1 : a.desde > b.desde ? 1 : 0));
    porDia.push(ventanas.map(ventanaEnTexto).join(' y '));
  }
  const frases: string[] = [];
  let d = 0;
  while (d < 7) {
    if (!porDia[d]) {
      d++;
      continue;
    }
    let fin = d;
    while (fin + 1 < 7 && porDia[fin + 1] === porDia[d]) fin++;
    const largo = fin - d + 1;
    const dias =
      largo === 1 ? `El ${DIAS[d]}` : largo === 2 ? `El ${DIAS[d]} y el ${DIAS[fin]}` : `De ${DIAS[d]} a ${DIAS[fin]}`;
    frases.push(`${dias}, ${porDia[d]}.`);
    d = fin + 1;
  }
  return frases;
}

const TIPOS_DE_AUSENCIA: Record<string, string> = {
  FERIADO: 'Feriado',
  VACACIONES: 'Vacaciones',
  INCAPACIDAD: 'Incapacidad',
  SIN_REGISTRO: 'Día sin registro',
};

// "Feriado, 25/12/2026" or "Vacaciones, del 05/01/2027 al 09/01/2027".
export function fraseDeAusencia(a: Ausencia): string {
  const tipo = TIPOS_DE_AUSENCIA[a.tipo] ?? TIPOS_DE_AUSENCIA.SIN_REGISTRO;
  if (a.hasta === a.desde) return `${tipo}, ${fechaCorta(a.desde)}`;
  return `${tipo}, del ${fechaCorta(a.desde)} al ${fechaCorta(a.hasta)}`;
}

export interface CategoriaDeUso {
  categoria: string;
  nombre: string;
  segundos: number;
  // Relative to the largest category, at least 3 % so a small one still shows.
  porcentaje: number;
  apps: { nombre: string; segundos: number }[];
}

// The week's use summed by category and, inside each, by named app; largest first.
export function usoPorCategoria(uso: MisDatos['usoSemana']): CategoriaDeUso[] {
  const mapa = new Map<string, { segundos: number; apps: Map<string, number> }>();
  for (const u of uso) {
    const clave = u.categoria === 'otras' ? 'sin_categoria' : u.categoria;
    const c = mapa.get(clave) ?? { segundos: 0, apps: new Map() };
    c.segundos += u.segundos;
    const nombre = u.nombre || u.paquete;
    if (nombre) c.apps.set(nombre, (c.apps.get(nombre) ?? 0) + u.segundos);
    mapa.set(clave, c);
  }
  const filas = [...mapa.entries()]
    .filter(([, c]) => c.segundos > 0)
    .map(([categoria, c]) => ({
      categoria,
      nombre: nombreDeCategoria(categoria),
      segundos: c.segundos,
      porcentaje: 0,
      apps: [...c.apps.entries()]
        .filter(([, s]) => s > 0)
        .map(([nombre, segundos]) => ({ nombre, segundos }))
        .sort((a, b) => b.segundos - a.segundos),
    }))
    .sort((a, b) => b.segundos - a.segundos);
  const mayor = filas[0]?.segundos ?? 0;
  for (const f of filas) f.porcentaje = mayor ? Math.max(3, Math.round((f.segundos / mayor) * 100)) : 0;
  return filas;
}

export function fraseDeConsentimiento(c: Consentimiento): string {
  const f = fechaCorta(c.registradoAt);
  let frase: string;
  if (c.otorgado) frase = TEXTOS.lo_diste(f);
  else if (c.origen === 'EMPLEADO') frase = TEXTOS.lo_retiraste(f);
  else frase = TEXTOS.no_dado(f);
  if (c.finalidad === 'ADMINISTRACION') frase += TEXTOS.administracionFija;
  return frase;
}

export function nombreDeFinalidad(finalidad: string): string {
  return FINALIDADES[finalidad] ?? finalidad;
}

export function puedeRetirar(c: Consentimiento): boolean {
  return c.otorgado && c.revocable && c.finalidad !== 'ADMINISTRACION';
}

// The shortest positive answer period, for the rights section's sentence.
export function plazoMasCorto(plazos: Record<string, number>): number | null {
  const positivos = Object.values(plazos).filter((n) => n > 0);
  return positivos.length ? Math.min(...positivos) : null;
}

export function etiquetaDeDerecho(tipo: string): string {
  return TIPOS_DE_DERECHO.find((t) => t.tipo === tipo)?.etiqueta ?? tipo;
}

export function fraseDeSolicitud(s: Solicitud): string {
  if (s.estado === 'RESPONDIDA') return TEXTOS.teContestaron(s.respuesta.trim() || TEXTOS.sinTexto);
  return TEXTOS.esperando(fechaCorta(s.venceAt));
}

export function resultadoDeUbicacion(r: string): string {
  return RESULTADOS_UBICACION[r] ?? RESULTADOS_UBICACION.FALLO;
}

// The lines of the printable copy, section by section; the caller escapes every value.
export function seccionesDeLaCopia(d: MisDatos, zona?: string): { titulo: string; lineas: string[] }[] {
  const horario = d.horario && d.horario.semana.length ? frasesDeHorario(d.horario.semana) : [TEXTOS.copiaSinHorario];
  const uso = usoPorCategoria(d.usoSemana);
  return [
    { titulo: TEXTOS.ahora, lineas: [fraseDeAhora(d.seRegistra.ahora)] },
    {
      titulo: TEXTOS.tuEquipo,
      lineas: [d.equipo ? `${nombreDelTelefono(d.equipo)}, desde el ${fechaCorta(d.equipo.desde, zona)}` : TEXTOS.copiaSinTelefono],
    },
    { titulo: TEXTOS.copiaHorario, lineas: horario },
    {
      titulo: TEXTOS.copiaUso,
      lineas: uso.length
        ? uso.map((c) => {
            const apps = c.apps.map((a) => `${a.nombre} ${duracion(a.segundos)}`).join(', ');
            return `${c.nombre}: ${duracion(c.segundos)}${apps ? ` (${apps})` : ''}`;
          })
        : [TEXTOS.copiaSinUso],
    },
    {
      titulo: TEXTOS.pedidosUbicacion,
      lineas: d.pedidosUbicacion.length
        ? d.pedidosUbicacion.map(
            (p) => `${fechaYHora(p.cuando, zona)}: ${p.porQuien}. Motivo: ${p.motivo}. ${resultadoDeUbicacion(p.resultado)}.`,
          )
        : [TEXTOS.sinPedidos],
    },
    {
      titulo: TEXTOS.consultas,
      lineas: d.consultas.length
        ? d.consultas.map((c) => `${fechaYHora(c.cuando, zona)}: ${c.quien}, ${c.que}. Motivo: ${c.motivo}.`)
        : [TEXTOS.sinConsultas],
    },
    {
      titulo: TEXTOS.permisos,
      lineas: d.consentimientos.length
        ? d.consentimientos.map((c) => `${nombreDeFinalidad(c.finalidad)}: ${fraseDeConsentimiento(c)}`)
        : [TEXTOS.copiaSinPermisos],
    },
    {
      titulo: TEXTOS.copiaSolicitudes,
      lineas: d.derechos.solicitudes.length
        ? d.derechos.solicitudes.map((s) =>
            s.estado === 'RESPONDIDA'
              ? `${etiquetaDeDerecho(s.tipo)}, ${fechaCorta(s.creadaAt, zona)}: respondida. ${s.respuesta}`.trimEnd()
              : `${etiquetaDeDerecho(s.tipo)}, ${fechaCorta(s.creadaAt, zona)}: pendiente, plazo hasta el ${fechaCorta(s.venceAt, zona)}`,
          )
        : [TEXTOS.copiaSinSolicitudes],
    },
    { titulo: TEXTOS.aviso, lineas: [d.aviso.texto || TEXTOS.sinAviso] },
  ];
}

