// The secret of the authenticator app, as the operator types it: upper case, groups of four.
export function secretoAgrupado(secreto: string): string {
  return secreto.replace(/\s+/g, '').toUpperCase().replace(/(.{4})(?=.)/g, '$1 ');
}
