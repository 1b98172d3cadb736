// Read once at start: the web view's user agent names a Mac, an iPhone or an iPad.
export const isMac: boolean = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.userAgent);
