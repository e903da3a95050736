// Cell kinds as the back end sends them, one byte per cell.
export const BLANK = 0;
export const NUMBER = 1;
export const TEXT = 2;
export const BOOL = 3;
export const ERROR = 4;
export const NOT_CACHED = 5;
export const PENDING = 6;
export const RAW_NUMBER = 7;
