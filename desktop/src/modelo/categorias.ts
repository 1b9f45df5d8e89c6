// The app categories of the usage summary, by the names the operator and the employee read.
export const CATEGORIAS: Record<string, string> = {
  trabajo: 'Apps de trabajo',
  mensajeria: 'Mensajería',
  red_social: 'Redes sociales',
  juego: 'Juegos',
  video: 'Video',
  musica: 'Música',
  navegador: 'Navegador',
  correo: 'Correo',
  productividad: 'Productividad',
  sistema: 'Sistema del teléfono',
  otras: 'Otras apps',
  sin_categoria: 'Otras apps',
};

export function nombreDeCategoria(clave: string): string {
  if (clave in CATEGORIAS) return CATEGORIAS[clave];
  const t = clave.replace(/[_-]+/g, ' ').trim();
  return t ? t[0].toUpperCase() + t.slice(1) : CATEGORIAS.sin_categoria;
}
