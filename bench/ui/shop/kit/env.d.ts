/// <reference path="../../../../ui/node_modules/vite/types/importMeta.d.ts" />
