// The application's own mark, drawn in the sidebar; served among the page's
// embedded files.
import appIcon from './app-icon.png';

export const appIconUrl: string = appIcon;
