// The staff list import: the file, a dry run that checks every row without creating anyone, and
// the real run, both in chunks of 100 rows sent one after another, with exact partial reports.
import { useState } from 'preact/hooks';

import { apiPost, consulta } from '../../cliente/api';
import { comoErrorApi, type ErrorApi } from '../../cliente/errores';
import { usarMontado } from '../../concurrencia';
import { Boton, Enlace, EstadoVacio, LineaDeError } from '../comun';
import { usarPrograma } from '../marco/contexto';
import type { PropsDePantalla } from '../marco/tipos';
import {
  csvDeEjemplo,
  decodificarArchivo,
  LIMITE_BYTES,
  leerRespuestaParte,
  partirCsv,
  recorrerPartes,
  TEXTOS_ARCHIVO,
  type ErrorDeFila,
  type Parte,
  type Recorrido,
} from './importacion';
import '../piezas/pantallas.css';

export const COLUMNAS_IMPORTACION: Array<[string, string, string]> = [
  ['nombre', 'Nombre y apellido de la persona.', 'María José Hernández'],
  ['documento', 'Documento de identidad. Hace falta este o el código interno.', '04512345-6'],
  ['codigo_interno', 'El código de empleado de la empresa. Hace falta este o el documento.', 'E-0107'],
  ['grupo', 'El nombre de un grupo que ya existe. Si no existe, se avisa y no se crea.', 'Ventas'],
  ['correo', 'Correo de la persona.', 'maria.hernandez@empresa.com'],
  ['telefono', 'Teléfono de la persona.', '7777-0000'],
];

export const EJEMPLO_CSV = csvDeEjemplo(
  COLUMNAS_IMPORTACION.map((c) => c[0]),
  COLUMNAS_IMPORTACION.map((c) => c[2]),
);

export const TEXTOS_IMPORTAR = {
  vantel: 'Vantel',
  personas: 'Personas',
  titulo: 'Importar la nómina',
  migas: 'Dónde estás',
  sinPermisoTitulo: 'No podés importar la nómina',
  sinPermisoTexto: 'Importar personas lo hace quien gestiona la nómina de la empresa (administración o recursos humanos).',
  volverAPersonas: 'Volver a Personas',
  paso1: '1. El archivo',
  paso1Texto:
    'Una fila por persona, con este encabezado. Sirve un CSV guardado desde Excel o Google Sheets, hasta 2000 filas. Cada fila necesita el documento o el código de empleado: es como se la reconoce, y por eso importar el mismo archivo dos veces no duplica a nadie.',
  columnas: ['Columna', 'Qué va', 'Ejemplo'],
  obligatoria: ' (obligatoria)',
  ejemplo: 'Archivo de ejemplo',
  copiar: 'Copiar el ejemplo',
  copiado: 'Copiado',
  paso2: '2. Cargalo',
  elegir: 'Elegir archivo CSV',
  cargado: (n: string) => `Cargado: ${n}`,
  pegar: 'O pegá el contenido acá abajo.',
  revisar: 'Revisar sin crear a nadie',
  revisando: 'Revisando…',
  progreso: (h: number, t: number) => `Van ${h} de ${t} filas, de a 100.`,
  progresoEtiqueta: 'Avance',
  revisionCortada: 'La revisión se cortó',
  revisadas: (h: number, t: number) => `Se revisaron ${h} de ${t} filas antes del corte.`,
  volverARevisar: 'Volver a revisar',
  paso3: '3. Revisión',
  ninguna: 'Ninguna fila se puede importar todavía.',
  listas: (n: number) => (n === 1 ? '1 fila está lista para importar.' : `${n} filas están listas para importar.`),
  paraCorregir: (m: number) => (m === 1 ? ' 1 fila tiene algo para corregir.' : ` ${m} filas tienen algo para corregir.`),
  fila: 'Fila',
  queCorregir: 'Qué corregir',
  importar: (n: number) => (n === 1 ? 'Importar 1 persona' : `Importar ${n} personas`),
  importando: 'Importando…',
  notaImportar: 'Las filas con algo para corregir no se importan; podés corregirlas y volver a revisar.',
  agregadas: (n: number) => (n === 1 ? 'Se agregó 1 persona' : `Se agregaron ${n} personas`),
  agregadasTexto: 'Ya están en la nómina, cada una en su grupo. Para darle un teléfono a alguien, se la elige al darlo de alta por cable o desde su ficha.',
  noEntroUna: 'Esta fila no entró. Si hay algo para corregir, corregila y volvé a importar el archivo: lo que ya entró no se duplica.',
  noEntraron: (n: number) => `Estas ${n} filas no entraron. Si hay algo para corregir, corregilas y volvé a importar el archivo: lo que ya entró no se duplica.`,
  porQue: 'Por qué no entró',
  verNomina: 'Ver la nómina',
  importacionCortada: 'La importación se cortó',
  primeraNoTermino: 'La primera parte no terminó a tiempo y puede haber entrado igual. Revisá antes de volver a importar: la revisión marca lo que ya entró.',
  deLasPrimeras: (h: number, t: number, n: number) =>
    `De las primeras ${h} de ${t} filas ${n === 1 ? 'se agregó 1 persona' : `se agregaron ${n} personas`}. Las siguientes pueden haber entrado en parte: revisá antes de volver a importar.`,
  revisarQueFalta: 'Revisar qué falta',
  revisarQueFaltaNota: 'La revisión marca las filas que ya entraron; después se importan solo las que faltan.',
};

type Corrida = { tipo: 'revision' | 'importacion'; partes: Parte[]; total: number; hechas: number; fin: Recorrido<ErrorApi> | null };

function TablaDeErrores({ errores, titulo }: { errores: ErrorDeFila[]; titulo: string }) {
  return (
    <table class="tabla tabla--compacta">
      <thead>
        <tr>
          <th scope="col">{TEXTOS_IMPORTAR.fila}</th>
          <th scope="col">{titulo}</th>
        </tr>
      </thead>
      <tbody>
        {errores.map((e, i) => (
          <tr key={i}>
            <td>{e.fila || ''}</td>
            <td>{e.motivo}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function PantallaImportar({ destino }: PropsDePantalla) {
  const { puede, ir, volver } = usarPrograma();
  const t = TEXTOS_IMPORTAR;
  const montado = usarMontado();
  const [texto, setTexto] = useState('');
  const [archivo, setArchivo] = useState<string | null>(null);
  const [errorTexto, setErrorTexto] = useState<string | null>(null);
  const [copiado, setCopiado] = useState(false);
  const [corrida, setCorrida] = useState<Corrida | null>(null);
  const [revision, setRevision] = useState<Recorrido<ErrorApi> | null>(null);

  const irANomina = () => ir({ en: 'personas', pestana: 'empleados' });
  const migas = (
    <nav class="migas" aria-label={t.migas}>
      <span>{t.vantel}</span>
      <Enlace onClick={destino.volverA ? volver : irANomina}>{t.personas}</Enlace>
      <span aria-current="page">{t.titulo}</span>
    </nav>
  );
  if (!puede('empleados.gestionar')) {
    return (
      <div class="pantalla-seccion">
        {migas}
        <EstadoVacio titulo={t.sinPermisoTitulo} texto={t.sinPermisoTexto} accion={<Boton onClick={irANomina}>{t.volverAPersonas}</Boton>} />
      </div>
    );
  }

  const corriendo = !!corrida && !corrida.fin;
  const cambiarTexto = (nuevo: string) => {
    setTexto(nuevo);
    setErrorTexto(null);
    setRevision(null);
    setCorrida(null);
  };

  const elegir = async (e: Event) => {
    const entrada = e.currentTarget as HTMLInputElement;
    const f = entrada.files?.[0];
    entrada.value = '';
    if (!f) return;
    if (f.size > LIMITE_BYTES) {
      setErrorTexto(TEXTOS_ARCHIVO.grande);
      return;
    }
    let leido: string | null = null;
    try {
      leido = decodificarArchivo(new Uint8Array(await f.arrayBuffer()));
    } catch {
      leido = null;
    }
    if (!montado()) return;
    if (leido === null) {
      setErrorTexto(TEXTOS_ARCHIVO.ilegible);
      return;
    }
    cambiarTexto(leido);
    setArchivo(f.name);
  };

  const correr = async (tipo: Corrida['tipo']) => {
    if (corriendo) return;
    const p = partirCsv(texto);
    if (!p.ok) {
      setErrorTexto(p.mensaje);
      return;
    }
    setErrorTexto(null);
    if (tipo === 'revision') setRevision(null);
    const base: Corrida = { tipo, partes: p.partes, total: p.total, hechas: 0, fin: null };
    setCorrida(base);
    const simular = tipo === 'revision';
    const fin = await recorrerPartes(
      p.partes,
      async (parte) => leerRespuestaParte(await apiPost(`/api/empleados/importar${consulta({ simular: simular ? 1 : null, desdeFila: parte.desdeFila })}`, { csv: parte.csv, desdeFila: parte.desdeFila })),
      (hechas) => montado() && setCorrida((c) => (c ? { ...c, hechas } : c)),
      comoErrorApi,
      montado,
    );
    if (!montado()) return;
    setCorrida({ ...base, hechas: fin.filasHechas, fin });
    if (simular && !fin.fallo) setRevision(fin);
    // A cut import may have gone in partly: only a new review may lead to importing again.
    if (!simular && fin.fallo) setRevision(null);
  };

  const progreso = corrida && (
    <div class="importar__progreso">
      <progress max={corrida.total} value={corrida.hechas} aria-label={t.progresoEtiqueta} />
      <div role="status">{t.progreso(corrida.hechas, corrida.total)}</div>
    </div>
  );

  // The real run finished: a page of its own.
  const final = corrida?.tipo === 'importacion' ? corrida.fin : null;
  if (final && !final.fallo) {
    return (
      <div class="pantalla-seccion importar">
        {migas}
        <h1 class="pantalla-seccion__titulo">{t.agregadas(final.creados)}</h1>
        <p>{t.agregadasTexto}</p>
        {final.errores.length > 0 && (
          <>
            <p>{final.errores.length === 1 ? t.noEntroUna : t.noEntraron(final.errores.length)}</p>
            <TablaDeErrores errores={final.errores} titulo={t.porQue} />
          </>
        )}
        <Boton clase="primario" onClick={irANomina}>
          {t.verNomina}
        </Boton>
      </div>
    );
  }

  let resultado = null;
  const fin = corrida?.fin;
  if (fin?.fallo && corrida) {
    if (corrida.tipo === 'revision') {
      resultado =
        fin.partesHechas === 0 ? (
          <LineaDeError>{fin.fallo.mensaje}</LineaDeError>
        ) : (
          <div class="aviso-atencion" role="alert">
            <strong>{t.revisionCortada}</strong>
            <p>{t.revisadas(fin.filasHechas, corrida.total)}</p>
            <p>{fin.fallo.mensaje}</p>
            <Boton onClick={() => correr('revision')}>{t.volverARevisar}</Boton>
          </div>
        );
    } else if (fin.partesHechas === 0 && fin.fallo.codigo !== 'tiempo_agotado') {
      resultado = <LineaDeError>{fin.fallo.mensaje}</LineaDeError>;
    } else {
      resultado = (
        <div class="aviso-atencion" role="alert">
          <strong>{t.importacionCortada}</strong>
          <p>{fin.partesHechas === 0 ? t.primeraNoTermino : t.deLasPrimeras(fin.filasHechas, corrida.total, fin.creados)}</p>
          {fin.errores.length > 0 && <TablaDeErrores errores={fin.errores} titulo={t.porQue} />}
          <Boton onClick={() => correr('revision')}>{t.revisarQueFalta}</Boton>
          <p class="secundario">{t.revisarQueFaltaNota}</p>
        </div>
      );
    }
  }

  return (
    <div class="pantalla-seccion importar">
      {migas}
      <h1 class="pantalla-seccion__titulo">{t.titulo}</h1>
      <section class="bloque">
        <h2 class="bloque__titulo">{t.paso1}</h2>
        <p>{t.paso1Texto}</p>
        <table class="tabla tabla--compacta">
          <thead>
            <tr>
              {t.columnas.map((c) => (
                <th key={c} scope="col">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {COLUMNAS_IMPORTACION.map(([col, que, ej], i) => (
              <tr key={col}>
                <td class="mono">
                  {col}
                  {i === 0 ? t.obligatoria : ''}
                </td>
                <td>{que}</td>
                <td class="mono">{ej}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <pre class="importar__ejemplo" aria-label={t.ejemplo}>
          {EJEMPLO_CSV}
        </pre>
        <Boton
          onClick={() => {
            navigator.clipboard?.writeText(EJEMPLO_CSV).then(
              () => montado() && setCopiado(true),
              () => {},
            );
          }}
        >
          {copiado ? t.copiado : t.copiar}
        </Boton>
      </section>
      <section class="bloque">
        <h2 class="bloque__titulo">{t.paso2}</h2>
        <label class="boton boton--secundario importar__archivo">
          {t.elegir}
          <input type="file" accept=".csv,text/csv,text/plain" class="solo-lector" onChange={elegir} disabled={corriendo} />
        </label>
        {archivo && <span class="secundario"> {t.cargado(archivo)}</span>}
        <label class="campo">
          <span class="campo__etiqueta">{t.pegar}</span>
          <textarea class="entrada entrada--area mono" rows={8} value={texto} placeholder={EJEMPLO_CSV} disabled={corriendo} onInput={(e) => cambiarTexto(e.currentTarget.value)} />
        </label>
        <LineaDeError>{errorTexto}</LineaDeError>
        <Boton clase={revision ? 'secundario' : 'primario'} onClick={() => correr('revision')} ocupado={corriendo && corrida?.tipo === 'revision'} textoOcupado={t.revisando} disabled={corriendo && corrida?.tipo !== 'revision'}>
          {t.revisar}
        </Boton>
        {corriendo && progreso}
        {resultado}
      </section>
      {revision && (
        <section class="bloque">
          <h2 class="bloque__titulo">{t.paso3}</h2>
          <p>
            {revision.validas === 0 ? t.ninguna : t.listas(revision.validas)}
            {revision.errores.length > 0 ? t.paraCorregir(revision.errores.length) : ''}
          </p>
          {revision.errores.length > 0 && <TablaDeErrores errores={revision.errores} titulo={t.queCorregir} />}
          {revision.validas > 0 && (
            <>
              <Boton clase="primario" onClick={() => correr('importacion')} ocupado={corriendo && corrida?.tipo === 'importacion'} textoOcupado={t.importando} disabled={corriendo && corrida?.tipo !== 'importacion'}>
                {t.importar(revision.validas)}
              </Boton>
              <p class="secundario">{t.notaImportar}</p>
            </>
          )}
        </section>
      )}
    </div>
  );
}
