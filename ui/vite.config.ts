import { fileURLToPath } from 'node:url';
import preact from '@preact/preset-vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

const dataDir = fileURLToPath(new URL('../data', import.meta.url));

export default defineConfig({
  plugins: [preact(), tailwindcss()],
  resolve: { alias: { '@data': dataDir } },
  // The page talks to the server that served it: in development, this one passes the
  // companion server's paths on to it.
  server: {
    port: 4101,
    strictPort: true,
    fs: { allow: ['..'] },
    proxy: {
      '/api': 'http://127.0.0.1:4100',
      '/ws': { target: 'ws://127.0.0.1:4100', ws: true },
    },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 100000,
    modulePreload: false,
    // The host embeds every file of dist/. The entry holds what the home screen needs; the
    // other screens come as chunks loaded when first shown.
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/testing/settleEffects.ts'],
    testTimeout: 60000,
  },
});
