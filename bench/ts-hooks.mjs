// Module hooks that let Node 20 run the TypeScript sources as they are:
// extensionless relative imports resolve to ".ts" or ".tsx" files (a folder
// to its "index.ts"), and both are stripped of their types by the TypeScript
// compiler the front end already depends on, JSX becoming Preact's runtime
// calls. Nothing is type-checked here; `npm run typecheck` does that.

import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const ts = createRequire(new URL('../web/package.json', import.meta.url))('typescript');

export async function resolve(specifier, context, nextResolve) {
  try {
    return await nextResolve(specifier, context);
  } catch (error) {
    if (!/^\.{1,2}\//.test(specifier)) throw error;
    if (error?.code === 'ERR_MODULE_NOT_FOUND') {
      return nextResolve(`${specifier}.ts`, context).catch(() => nextResolve(`${specifier}.tsx`, context));
    }
    if (error?.code === 'ERR_UNSUPPORTED_DIR_IMPORT') return nextResolve(`${specifier}/index.ts`, context);
    throw error;
  }
}

export async function load(url, context, nextLoad) {
  if (!url.startsWith('file:') || !/\.tsx?$/.test(url)) return nextLoad(url, context);
  const source = await readFile(new URL(url), 'utf8');
  const { outputText } = ts.transpileModule(source, {
    fileName: url,
    compilerOptions: {
      module: ts.ModuleKind.ESNext,
      target: ts.ScriptTarget.ES2022,
      verbatimModuleSyntax: true,
      jsx: ts.JsxEmit.ReactJSX,
      jsxImportSource: 'preact',
    },
  });
  return { format: 'module', source: outputText, shortCircuit: true };
}
