// The person-and-receipt form, for every dialog that asks who uses a phone (the assistant's, the
// devices panel's assignment, a person's page).
export { FormularioPersona } from './FormularioPersona';
export type { PropsDelFormulario, ResultadoDelFormulario } from './FormularioPersona';
export { consentimientoValido, datosDelAlta, ESTADO_INICIAL, leerEmpleado, validar } from '../../../modelo/persona/formulario';
export type { Consentimiento, Consentimientos, DatosAlta, EmpleadoBreve, EstadoPersona, Persona } from '../../../modelo/persona/formulario';
export { documentoConstancia, fechaImpresa, lineaDelEquipo } from '../../../modelo/persona/constancia';
export type { DatosConstancia } from '../../../modelo/persona/constancia';
export { CONSTANCIA, FORMULARIO, VALIDACION, VERSION_CONSTANCIA } from '../../../modelo/persona/textos';
