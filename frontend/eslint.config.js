// The front end's lint rules: the recommended JavaScript and TypeScript rules, the React hooks
// rules with missing effect dependencies as errors, and imports in single quotes. Any warning
// fails `npm run lint` as well (--max-warnings 0).
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    rules: {
      // A leading underscore marks a parameter that is there for its place in a signature.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.flat.recommended.rules,
      'react-hooks/exhaustive-deps': 'error',
      'no-restricted-syntax': [
        'error',
        {
          selector: ':matches(ImportDeclaration, ExportAllDeclaration, ExportNamedDeclaration) > Literal[raw=/^"/]',
          message: 'Import paths are written in single quotes.',
        },
      ],
    },
  },
  {
    files: ['e2e/**/*.mjs', '*.config.{js,ts}'],
    // The browser tests also hand functions to the page, which run there.
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
