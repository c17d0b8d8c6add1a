// The configuration the real program is run with: eslint's recommended rules and many
// more (most of them with fixes), so that the linter's rules, its fixer, its scope
// analysis and its output formats all take part in the work.
import js from '@eslint/js';
import globals from 'globals';

export default [
    js.configs.recommended,
    {
        files: ['**/*.js', '**/*.cjs', '**/*.mjs'],
        languageOptions: {ecmaVersion: 2024, sourceType: 'commonjs', globals: {...globals.node}},
        rules: {
            'arrow-body-style': 'warn', 'camelcase': 'warn', 'complexity': ['warn', 8], 'consistent-return': 'warn',
            'curly': 'warn', 'dot-notation': 'warn', 'eqeqeq': 'warn', 'func-style': 'warn', 'id-length': 'warn',
            'logical-assignment-operators': 'warn', 'max-depth': ['warn', 3], 'max-params': ['warn', 3],
            'no-else-return': 'warn', 'no-lonely-if': 'warn', 'no-magic-numbers': 'warn', 'no-param-reassign': 'warn',
            'no-shadow': 'warn', 'no-unneeded-ternary': 'warn', 'no-useless-concat': 'warn', 'no-useless-return': 'warn',
            'no-var': 'warn', 'object-shorthand': 'warn', 'one-var': ['warn', 'never'], 'operator-assignment': 'warn',
            'prefer-arrow-callback': 'warn', 'prefer-const': 'warn', 'prefer-destructuring': 'warn',
            'prefer-exponentiation-operator': 'warn', 'prefer-object-spread': 'warn', 'prefer-template': 'warn',
            'sort-keys': 'warn', 'strict': 'warn', 'yoda': ['warn', 'always'], 'no-implicit-coercion': 'warn',
            'prefer-rest-params': 'warn', 'prefer-spread': 'warn', 'radix': 'warn', 'require-unicode-regexp': 'warn',
        },
    },
    {files: ['**/*.mjs'], languageOptions: {sourceType: 'module'}},
];
