// The brand symbol: a rounded square in the accent colour crossed by a white baton at −45°.
// Same figure as /marca/isotipo.svg, drawn with the design tokens.
export function Isotipo({ tamano = 15, titulo }: { tamano?: number; titulo?: string }) {
  return (
    <svg
      class="isotipo"
      width={tamano}
      height={tamano}
      viewBox="0 0 24 24"
      role={titulo ? 'img' : undefined}
      aria-label={titulo}
      aria-hidden={titulo ? undefined : 'true'}
      focusable="false"
    >
      <rect width="24" height="24" rx="6" fill="var(--acento)" />
      <rect x="3.5" y="9.5" width="17" height="5" rx="2.5" fill="var(--superficie)" transform="rotate(-45 12 12)" />
    </svg>
  );
}
