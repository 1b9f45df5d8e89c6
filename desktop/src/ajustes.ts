// Values fixed when the page is built (the program's build settings, handed to Vite as
// VITE_VANTEL_* variables); the defaults are those of a development build.
const env = import.meta.env as Record<string, string | undefined>;

// The backend's origin, used by the page only in a browser served from the product web site.
export const URL_BACKEND = (env.VITE_VANTEL_URL_BACKEND || 'https://api.dolvar.work').replace(/\/+$/, '');
// The product web site's host (terms, privacy, downloads).
export const HOST_WEB = env.VITE_VANTEL_HOST_WEB || 'vantel.dolvar.work';
export const ORIGEN_WEB = `https://${HOST_WEB}`;
