export * from './constants';
export * from './types';
export * from './values';
export * from './db';
export * from './formatters';
export * from './live';
export * from './transaction';
export * from './records';
