import { describe, expect, it } from 'vitest';

import { abreSola, avanzaSolo, bloqueoDe, candidato, cumple, destinoDelAvance, equipoQueReemplaza, faltaParaEmpezar, impedimentoDe, leerEquipos, pieDelUltimoPaso, primerPasoPendiente, problemasAntesDelAlta, textoDelBoton, tituloDeLaRevision, type PasoComprobable } from './reglas';
import { leerRegistro, leerTelefono, type EstadoGuia, type Registro, type TelefonoCable } from '../../modelo/telefonos';

const tel = (c: Partial<TelefonoCable> = {}): TelefonoCable => ({
  ...leerTelefono({ serial: 'R58M1', estado: 'device', situacion: 'listo', fabricante: 'samsung', modelo: 'SM-A515F' })!,
  ...c,
});
const estado = (c: Partial<EstadoGuia> = {}): EstadoGuia => ({
  visible: true,
  estado: 'device',
  autorizado: true,
  setupTerminado: true,
  modoArchivos: true,
  instalarViaUsb: true,
  depuracionSeguridad: true,
  cuentas: 0,
  ...c,
});

describe('qué teléfono se ofrece', () => {
  const sinRegistro: Registro = { estado: 'sin-registro', motivo: null };
  it('el primero no descartado que no está configurado, o configurado sin registro', () => {
    const a = tel({ serial: 'A', yaConfigurado: true });
    const b = tel({ serial: 'B' });
    const c = tel({ serial: 'C', yaConfigurado: true });
    expect(candidato([a, b], new Set(), new Map())?.serial).toBe('B');
    expect(candidato([a, b], new Set(['B']), new Map())).toBeNull();
    expect(candidato([a, b, c], new Set(['B']), new Map([['C', sinRegistro]]))?.serial).toBe('C');
  });

  it('una consulta fallida cuenta como sin agente', () => {
    expect(leerRegistro('sin-conexion')).toEqual({ estado: 'sin-agente', motivo: null });
    expect(leerRegistro({ estado: 'sin-registro', motivo: 'equipo_ya_registrado' })).toEqual({ estado: 'sin-registro', motivo: 'equipo_ya_registrado' });
  });

  it('el diálogo abre solo cuando se dan todas las condiciones', () => {
    const base = { enPrograma: true, puedeDarDeAlta: true, pantalla: 'tablero', bloqueoAbierto: false, sinTelefonoAbierto: false, candidato: tel(), serialPendiente: null };
    expect(abreSola(base)).toBe(true);
    for (const cambio of [{ enPrograma: false }, { puedeDarDeAlta: false }, { pantalla: 'asistente' }, { bloqueoAbierto: true }, { sinTelefonoAbierto: true }, { candidato: null }, { serialPendiente: 'R58M1' }]) {
      expect(abreSola({ ...base, ...cambio })).toBe(false);
    }
  });

  it('el equipo reemplazado es el no liberado con el mismo número de serie', () => {
    const equipos = leerEquipos({ items: [
      { id: 'd1', serial: ' r58m1 ', etiqueta: 'Vieja', releasedAt: '2026-01-01' },
      { id: 'd2', serial: 'R58M1 ', etiqueta: 'Ventas 07' },
    ] });
    expect(equipoQueReemplaza(equipos, 'R58M1')?.id).toBe('d2');
    expect(equipoQueReemplaza(equipos, '')).toBeNull();
  });
});

describe('el diálogo de detección', () => {
  it('bloqueos en su orden', () => {
    expect(bloqueoDe(tel({ duplicado: true, situacion: 'sin-permiso' }), 'nuevo')?.titulo).toBe('Hay dos teléfonos con el mismo número de serie');
    const sinPermiso = bloqueoDe(tel({ situacion: 'sin-permiso', problema: 'El teléfono está conectado, pero todavía no nos dio permiso.', queHacer: 'Mirá' }), 'nuevo');
    expect(sinPermiso).toEqual({ titulo: 'El teléfono está conectado, pero todavía no nos dio permiso.', texto: 'Mirá', guiable: true });
    expect(bloqueoDe(tel({ situacion: 'serial-invalido' }), 'nuevo')).toMatchObject({ titulo: 'Todavía no se puede configurar este teléfono', guiable: false });
    expect(bloqueoDe(tel({ yaConfigurado: true }), 'nuevo')?.titulo).toBe('Este equipo ya está configurado por vos');
    expect(bloqueoDe(tel({ yaConfigurado: true }), 'retomar')).toBeNull();
    expect(bloqueoDe(tel({ otroAdministrador: 'com.otro' }), 'nuevo')?.guiable).toBe(false);
    expect(bloqueoDe(tel(), 'nuevo')).toBeNull();
  });

  it('el texto del botón', () => {
    const t = tel();
    expect(textoDelBoton({ modo: 'nuevo', telefono: t, eligeEquipo: false, reemplaza: true })).toBe('Volver a configurarlo');
    expect(textoDelBoton({ modo: 'retomar', telefono: t, eligeEquipo: false, reemplaza: false })).toBe('Retomar el alta');
    expect(textoDelBoton({ modo: 'nuevo', telefono: tel({ situacion: 'sin-permiso' }), eligeEquipo: false, reemplaza: false })).toBe('Ver cómo preparar el teléfono');
    expect(textoDelBoton({ modo: 'nuevo', telefono: t, eligeEquipo: false, reemplaza: false })).toBe('Comenzar configuración');
  });

  it('lo que falta para empezar, primero el equipo a elegir', () => {
    const base = { modo: 'nuevo' as const, telefono: tel(), etiqueta: 'Ventas 07', marcaPedida: false, marcaElegida: false, errorDelFormulario: null, impedimento: null, eligeEquipo: false, equipoElegido: false, reemplaza: false };
    expect(faltaParaEmpezar(base)).toBeNull();
    expect(faltaParaEmpezar({ ...base, eligeEquipo: true, errorDelFormulario: 'x' })).toBe('Elegí cuál de tus equipos es este teléfono');
    expect(faltaParaEmpezar({ ...base, errorDelFormulario: 'Marcá que firmó la constancia de entrega.' })).toBe('Marcá que firmó la constancia de entrega.');
    expect(faltaParaEmpezar({ ...base, etiqueta: '  ' })).not.toBeNull();
    expect(faltaParaEmpezar({ ...base, marcaPedida: true })).not.toBeNull();
    expect(faltaParaEmpezar({ ...base, impedimento: 'Hoy no' })).toBe('Hoy no');
  });
});

describe('impedimentos de la empresa', () => {
  const ok = { verificacion: 'VERIFICADA', correoVerificado: true, estado: 'ACTIVO', puedeDarDeAlta: true };
  const casos: [string, object, boolean, string | null][] = [
    ['en revisión (y lo desconocido)', { ...ok, verificacion: 'OTRA' }, true, 'La empresa todavía está en revisión. Cuando la aprobemos vas a poder dar de alta teléfonos; mientras tanto podés cargar grupos, empleados y políticas.'],
    ['rechazada con motivo', { ...ok, verificacion: 'RECHAZADA', verificacionMotivo: 'El RTN no coincide. . ' }, true, 'No pudimos verificar los datos de la empresa: El RTN no coincide. Escribinos para revisarlo; hasta entonces no se pueden dar de alta teléfonos.'],
    ['rechazada sin motivo', { ...ok, verificacion: 'RECHAZADA' }, true, 'No pudimos verificar los datos de la empresa. Escribinos para revisarlo; hasta entonces no se pueden dar de alta teléfonos.'],
    ['correo, quien puede', { ...ok, correoVerificado: false }, true, 'Falta verificar el correo de la empresa. Escribí el código que te mandamos por correo (lo podés pedir de nuevo desde la banda de arriba).'],
    ['correo, quien no puede', { ...ok, correoVerificado: false }, false, 'Falta que el administrador titular verifique el correo de la empresa. Hasta entonces no se pueden dar de alta equipos.'],
    ['suspendida', { ...ok, estado: 'SUSPENDIDO' }, true, 'La empresa está suspendida. Los equipos que ya tenés siguen administrados, pero no se pueden dar de alta nuevos hasta que se reactive.'],
    ['el servidor no acepta', { ...ok, puedeDarDeAlta: false }, true, 'Hoy el servidor no está aceptando altas nuevas para esta empresa.'],
    ['nada', ok, true, null],
  ];
  it.each(casos)('%s', (_n, negocio, puede, esperado) => {
    expect(impedimentoDe(negocio, puede)).toBe(esperado);
  });
});

describe('la guía', () => {
  const pasos: PasoComprobable[] = [
    { inicial: true },
    { inicial: true },
    { comprobacion: 'depuracion' },
    { comprobacion: null },
    { comprobacion: 'interruptores-extra' },
    { comprobacion: 'modo-archivos' },
    { comprobacion: 'autorizado' },
    { comprobacion: 'sin-cuentas' },
  ];

  it('cada comprobación contra el estado', () => {
    const casos: [PasoComprobable, Partial<EstadoGuia>, boolean][] = [
      [{ inicial: true }, { setupTerminado: null }, false],
      [{ inicial: true, comprobacion: 'depuracion' }, { setupTerminado: false }, false],
      [{ comprobacion: 'depuracion' }, { visible: false }, false],
      [{ comprobacion: 'interruptores-extra' }, { instalarViaUsb: null }, false],
      [{ comprobacion: 'interruptores-extra' }, {}, true],
      [{ comprobacion: 'modo-archivos' }, { modoArchivos: false }, false],
      [{ comprobacion: 'autorizado' }, { autorizado: false }, false],
      [{ comprobacion: 'sin-cuentas' }, { cuentas: 1 }, false],
      [{ comprobacion: 'sin-cuentas' }, { cuentas: null }, false],
      [{ comprobacion: 'sin-cuentas' }, {}, true],
      [{}, {}, false],
    ];
    for (const [paso, cambio, esperado] of casos) expect(cumple(paso, estado(cambio))).toBe(esperado);
    expect(cumple({ comprobacion: 'depuracion' }, null)).toBe(false);
  });

  it('el paso inicial es el primero sin cumplir, o el último si todo se cumple', () => {
    expect(primerPasoPendiente(pasos, estado({ setupTerminado: false }))).toBe(0);
    expect(primerPasoPendiente(pasos, estado())).toBe(3);
    expect(primerPasoPendiente(pasos.filter((p) => p.comprobacion !== null), estado())).toBe(6);
    expect(primerPasoPendiente(pasos, null)).toBe(0);
  });

  it('el avance solo salta lo cumplido y nunca pasa del último', () => {
    const e = estado({ instalarViaUsb: false });
    expect(destinoDelAvance(pasos, 0, e)).toBe(3);
    expect(destinoDelAvance(pasos, 3, e)).toBe(4);
    expect(destinoDelAvance(pasos, 4, estado())).toBe(7);
    expect(destinoDelAvance(pasos, 7, estado())).toBe(7);
    expect(avanzaSolo(pasos, 2, false, e)).toBe(true);
    expect(avanzaSolo(pasos, 2, true, e)).toBe(false);
    expect(avanzaSolo(pasos, 7, false, e)).toBe(false);
  });

  it('el pie del último paso', () => {
    const t = tel({ situacion: 'sin-permiso', problema: 'Sin permiso.' });
    expect(pieDelUltimoPaso(estado({ autorizado: false }), t)).toBe('Sin permiso. Revisá el paso de la Depuración USB y el permiso en la pantalla del teléfono. En cuanto conteste, este botón se enciende solo.');
    expect(pieDelUltimoPaso(null, tel({ situacion: 'sin-permiso' }))).toMatch(/^El teléfono todavía no contesta por cable\. Revisá/);
    expect(pieDelUltimoPaso(null, tel())).toBe('El teléfono ya contesta');
    expect(pieDelUltimoPaso(estado({ cuentas: 1 }), t)).toBe('El teléfono contesta, pero todavía vemos una cuenta puesta. Sacalas antes de Terminar o el alta va a fallar.');
    expect(pieDelUltimoPaso(estado({ cuentas: 3 }), t)).toContain('todavía vemos 3 cuentas puestas.');
    expect(pieDelUltimoPaso(estado(), t)).toBe('El teléfono ya contesta y no le quedan cuentas puestas');
  });
});

describe('antes de configurar', () => {
  it('batería 15 no es problema; 14 sí', () => {
    expect(problemasAntesDelAlta({ oemDesbloqueado: false, bateria: 15 }, true)).toEqual([]);
    expect(problemasAntesDelAlta({ oemDesbloqueado: false, bateria: 14 }, true).map((p) => p.titulo)).toEqual(['El teléfono tiene 14 % de batería']);
  });

  it('tres problemas a la vez, en su orden, y el título los cuenta', () => {
    const p = problemasAntesDelAlta({ oemDesbloqueado: true, bateria: 3 }, false);
    expect(p.map((x) => [x.clave, x.arreglable])).toEqual([['oem', false], ['conexion', true], ['bateria', true]]);
    expect(tituloDeLaRevision(p.length)).toBe('Antes de configurar: hay 3 cosas que revisar');
    expect(tituloDeLaRevision(1)).toBe('Antes de configurar este equipo');
  });
});
